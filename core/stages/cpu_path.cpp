#include "core/stages/cpu_path.h"

#include <initializer_list>

#include "core/stages/scalar_stages.h"

#ifdef VORNIK_X86_PATHS
#include <cpuid.h>
#endif

namespace {

const PathStages scalar_stages{CpuPath::scalar, scalar_transform, scalar_block_peak,
                               scalar_divide_block, scalar_pack_block, scalar_unpack_block};

#ifdef VORNIK_X86_PATHS
// The wide vector units this processor has and this system saves on a task
// switch. CPUID says what the processor has; XCR0, read with XGETBV where the
// system has enabled it (OSXSAVE), says which register state the system
// saves: bits 1 and 2 for the XMM and YMM registers, and for AVX-512 also bits
// 5 to 7 (the opmask registers, the upper halves of ZMM0-15, ZMM16-31).
struct WideUnits {
  bool avx2;
  bool avx512f;
};

WideUnits ask_wide_units() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  const unsigned top_leaf = __get_cpuid_max(0, nullptr);
  if (top_leaf < 7) return {};
  __cpuid(1, eax, ebx, ecx, edx);
  if ((ecx & bit_OSXSAVE) == 0) return {};
  unsigned xcr0 = 0;
  unsigned xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
  const bool ymm_saved = (xcr0 & 0x06u) == 0x06u;
  const bool zmm_saved = (xcr0 & 0xe6u) == 0xe6u;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return {ymm_saved && (ebx & bit_AVX2) != 0, zmm_saved && (ebx & bit_AVX512F) != 0};
}

// Asked once: in a virtual machine every CPUID traps to the host, which
// takes microseconds, and start-up is most of a short sample's run.
WideUnits wide_units() {
  static const WideUnits units = ask_wide_units();
  return units;
}
#endif

}  // namespace

const PathStages& stages_of(CpuPath path) {
  switch (path) {
#ifdef VORNIK_X86_PATHS
    case CpuPath::sse2:
      return sse2_stages;
    case CpuPath::avx2:
      return avx2_stages;
    case CpuPath::avx512:
      return avx512_stages;
#endif
#ifdef VORNIK_NEON_PATH
    case CpuPath::neon:
      return neon_stages;
#endif
    default:
      return scalar_stages;
  }
}

const char* cpu_path_name(CpuPath path) {
  switch (path) {
    case CpuPath::sse2:
      return "sse2";
    case CpuPath::avx2:
      return "avx2";
    case CpuPath::avx512:
      return "avx512";
    case CpuPath::neon:
      return "neon";
    default:
      return "scalar";
  }
}

bool cpu_can_run(CpuPath path) {
  switch (path) {
    case CpuPath::scalar:
      return true;
#ifdef VORNIK_X86_PATHS
    case CpuPath::sse2:
      return true;
    case CpuPath::avx2:
      return wide_units().avx2;
    case CpuPath::avx512:
      return wide_units().avx512f;
#endif
#ifdef VORNIK_NEON_PATH
    case CpuPath::neon:
      return true;
#endif
    default:
      return false;
  }
}

namespace {

CpuPath find_best_cpu_path() {
  for (const CpuPath path : {CpuPath::avx512, CpuPath::avx2, CpuPath::sse2, CpuPath::neon}) {
    if (cpu_can_run(path)) return path;
  }
  return CpuPath::scalar;
}

}  // namespace

CpuPath best_cpu_path() {
  static const CpuPath best = find_best_cpu_path();
  return best;
}
