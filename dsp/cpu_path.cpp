/*
 * Probes the processor during static initialization and keeps the chosen path in one variable,
 * which use_cpu_path overwrites without checking it.
 */
#include "dsp/cpu_path.h"

namespace {

CpuPath active_path = best_cpu_path();

}  // namespace

bool cpu_can_run(CpuPath path) {
  switch (path) {
    case CpuPath::scalar:
      return true;
#ifdef VORNIK_X86_PATHS
    case CpuPath::sse2:
      return true;
    case CpuPath::avx2:
      // Must come before __builtin_cpu_supports, whose data it fills in.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#endif
    default:
      return false;
  }
}

CpuPath best_cpu_path() {
  // Widest first: a processor with AVX2 passes the SSE2 test too.
  if (cpu_can_run(CpuPath::avx2)) return CpuPath::avx2;
  if (cpu_can_run(CpuPath::sse2)) return CpuPath::sse2;
  return CpuPath::scalar;
}

CpuPath cpu_path() { return active_path; }

void use_cpu_path(CpuPath path) { active_path = path; }
