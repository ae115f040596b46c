# Linux on 32-bit x86. An x86-64 kernel runs its programs itself, so the tests
# need no emulator; they catch what 32-bit long and size_t break.
set(QV_CROSS_TARGET i686)
set(QV_CROSS_TRIPLE i686-linux-gnu)
set(QV_DEBIAN_ARCH i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
