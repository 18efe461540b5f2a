# 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu; tests under qemu-aarch64).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VORNIK_CROSS_TRIPLE aarch64-linux-gnu)
set(VORNIK_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
