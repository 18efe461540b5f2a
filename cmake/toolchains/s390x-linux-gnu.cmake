# 64-bit IBM Z Linux, big-endian (Debian: g++-s390x-linux-gnu; tests under
# qemu-s390x).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VORNIK_CROSS_TRIPLE s390x-linux-gnu)
set(VORNIK_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
