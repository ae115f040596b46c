# Linux on x86-64, fully static like the other processors' programs, so the
# release's tarball runs on any distribution; the tests run directly.
set(QV_CROSS_TARGET x86_64)
set(QV_CROSS_TRIPLE x86_64-linux-gnu)
set(QV_DEBIAN_ARCH amd64)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
