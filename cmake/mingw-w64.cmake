# Cross build of the Windows programs with Debian's mingw-w64 (the posix
# thread variant, whose C++ runtime has std::thread and std::mutex), for
# QV_MINGW_PROCESSOR: x86_64 unless the including file names another.
if(NOT DEFINED QV_MINGW_PROCESSOR)
  set(QV_MINGW_PROCESSOR x86_64)
endif()
set(triple ${QV_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QV_MINGW_PROCESSOR})
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
