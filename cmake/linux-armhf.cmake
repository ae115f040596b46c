# Linux on 32-bit ARM with hardware floating point (ARMv7, the Raspberry Pi
# OS and Debian armhf); the tests run under qemu-user.
set(QV_CROSS_TARGET armhf)
set(QV_CROSS_TRIPLE arm-linux-gnueabihf)
set(QV_DEBIAN_ARCH armhf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QV_CROSS_EMULATOR qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
