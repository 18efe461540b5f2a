# Every float operation must be rounded to 32 bits as it is written, on every
# build: that is what makes the output bytes the same everywhere. A 32-bit x86
# compiler keeps intermediate results in x87 registers at extended precision
# unless told to use SSE2, and such a build gives other bytes. Asks the
# compiler, with the flags this build gives it, how it evaluates float
# expressions, rather than guessing from the processor's name.
include(CheckCXXSourceCompiles)

# Asked again at every configure: the flags may have changed since.
unset(VORNIK_FLOAT_MATH_IS_EXACT CACHE)
unset(VORNIK_TARGET_IS_X86_32 CACHE)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[
#if __FLT_EVAL_METHOD__ != 0
#error float expressions are evaluated at a wider precision
#endif
int main() { return 0; }
]] VORNIK_FLOAT_MATH_IS_EXACT)
unset(CMAKE_REQUIRED_QUIET)

if(NOT VORNIK_FLOAT_MATH_IS_EXACT)
  check_cxx_source_compiles([[
#ifndef __i386__
#error not 32-bit x86
#endif
int main() { return 0; }
]] VORNIK_TARGET_IS_X86_32)
  if(VORNIK_TARGET_IS_X86_32)
    message(FATAL_ERROR
      "This 32-bit x86 build would do float math in x87 registers, whose extended precision "
      "gives other output bytes than every other build. Build with SSE2 float math: add "
      "-msse2 -mfpmath=sse to CMAKE_CXX_FLAGS, or use the toolchain file "
      "cmake/toolchains/i686-linux-gnu.cmake (preset i686). The command then needs a "
      "processor with SSE2.")
  endif()
  message(FATAL_ERROR
    "This compiler evaluates float expressions at a wider precision than float "
    "(__FLT_EVAL_METHOD__ is not 0), which gives other output bytes than every other build. "
    "Configure it to round every float operation to float.")
endif()
