# Linux on 64-bit ARM; the tests run under qemu-user.
set(QV_CROSS_TARGET aarch64)
set(QV_CROSS_TRIPLE aarch64-linux-gnu)
set(QV_DEBIAN_ARCH arm64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QV_CROSS_EMULATOR qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
