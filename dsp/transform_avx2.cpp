// The transform eight floats at a time, for processors with AVX2; chosen at
// run time. The target has no fused multiply-add, so every product is
// rounded before it is added, as in the scalar code.
#include "dsp/cpu_path.h"

#ifdef VORNIK_X86_PATHS
#define VEC_FLOATS 8
#define VEC_TARGET __attribute__((target("avx2")))
#define VEC_TRANSFORM transform_avx2
#include "dsp/transform_vector.inc"
#endif
