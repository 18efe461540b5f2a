# 32-bit x86 Linux (Debian: g++-i686-linux-gnu; tests under qemu-i386).
#
# Float math in SSE2 registers: the compiler's default for this target keeps
# intermediate results in x87 registers at extended precision, which rounds
# differently from every other build and changes output bytes. The top-level
# CMakeLists.txt refuses a 32-bit x86 build that would still use x87 math.
# The command then needs a processor with SSE2 (any x86 since about 2003).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORNIK_CROSS_TRIPLE i686-linux-gnu)
set(VORNIK_QEMU qemu-i386)
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
