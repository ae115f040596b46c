# Linux on IBM Z: big-endian, so its tests catch a byte-order slip in the
# format code; they run under qemu-user.
set(QV_CROSS_TARGET s390x)
set(QV_CROSS_TRIPLE s390x-linux-gnu)
set(QV_DEBIAN_ARCH s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(QV_CROSS_EMULATOR qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
