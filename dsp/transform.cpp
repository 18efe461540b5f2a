/*
 * Runs the transform version of the path in force, looked up anew on every call.
 */
#include "dsp/transform.h"

#include "dsp/cpu_path.h"
#include "dsp/transform_paths.h"

void transform(std::int16_t direction) {
  switch (cpu_path()) {
#ifdef VORNIK_X86_PATHS
    case CpuPath::avx2:
      transform_avx2(direction);
      return;
    case CpuPath::sse2:
      transform_sse2(direction);
      return;
#endif
    // Builds without VORNIK_X86_PATHS always land here.
    default:
      transform_scalar(direction);
  }
}
