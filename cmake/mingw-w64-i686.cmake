# Cross build of the 32-bit Windows programs with Debian's mingw-w64.
set(QV_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
