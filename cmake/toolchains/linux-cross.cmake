# Shared part of the Linux cross toolchains: Debian's cross compiler for
# VORNIK_CROSS_TRIPLE (package g++-<triple>, with the target's C and C++
# libraries under /usr/<triple>), and qemu-user to run what it builds, with
# the same folder as the target's root for its dynamic loader and libraries.
# The including file sets CMAKE_SYSTEM_PROCESSOR, VORNIK_CROSS_TRIPLE and
# VORNIK_QEMU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${VORNIK_CROSS_TRIPLE}-g++)
# GoogleTest's project enables C as well.
set(CMAKE_C_COMPILER ${VORNIK_CROSS_TRIPLE}-gcc)

set(CMAKE_FIND_ROOT_PATH /usr/${VORNIK_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and the test discovery start every test program through this; the
# command tests start the command itself through it too (tests/CMakeLists.txt).
find_program(VORNIK_QEMU_PROGRAM ${VORNIK_QEMU} NO_CMAKE_FIND_ROOT_PATH)
if(VORNIK_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORNIK_QEMU_PROGRAM} -L /usr/${VORNIK_CROSS_TRIPLE})
endif()
