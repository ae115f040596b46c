# Shared part of the Linux cross builds: each cmake/linux-TARGET.cmake names
# its triple and, where this machine cannot run its programs, the qemu-user
# emulator. Debian's cross compilers keep their libraries in /usr/TRIPLE. The
# programs link fully static, so they run under qemu-user without a sysroot
# and on any Linux of that processor; GoogleTest is built from its sources
# (the installed one is this machine's).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QV_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QV_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
if(QV_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_CROSS_EMULATOR})
endif()
