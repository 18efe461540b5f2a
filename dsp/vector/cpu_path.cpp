/*
 * Keeps the active path and its stage table as a pair, set together at start-up and by
 * use_cpu_path, so callers get the table without a switch. The scalar path has no table:
 * vector_stages() is then null and the caller runs its plain loop.
 */
#include "dsp/vector/cpu_path.h"

#include <initializer_list>

#include "dsp/vector/stages.h"

namespace {

const VectorStages* stages_of(CpuPath path) {
  switch (path) {
#ifdef VORNIK_X86_PATHS
    case CpuPath::sse2:
      return &sse2_stages;
    case CpuPath::avx2:
      return &avx2_stages;
#endif
#ifdef VORNIK_NEON_PATH
    case CpuPath::neon:
      return &neon_stages;
#endif
    default:
      return nullptr;
  }
}

CpuPath active_path = best_cpu_path();
// Must stay below active_path, which it reads: variables of one file are initialized in order of
// definition.
const VectorStages* active_stages = stages_of(active_path);

}  // namespace

bool cpu_can_run(CpuPath path) {
  switch (path) {
    case CpuPath::scalar:
      return true;
#ifdef VORNIK_X86_PATHS
    case CpuPath::sse2:
      return true;
    case CpuPath::avx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#endif
#ifdef VORNIK_NEON_PATH
    case CpuPath::neon:
      return true;
#endif
    default:
      return false;
  }
}

CpuPath best_cpu_path() {
  // In order of preference; a path the build lacks fails cpu_can_run, so the list needs no #ifdef.
  for (const CpuPath path : {CpuPath::avx2, CpuPath::sse2, CpuPath::neon}) {
    if (cpu_can_run(path)) return path;
  }
  return CpuPath::scalar;
}

CpuPath cpu_path() { return active_path; }

void use_cpu_path(CpuPath path) {
  active_path = path;
  active_stages = stages_of(path);
}

const VectorStages* vector_stages() { return active_stages; }
