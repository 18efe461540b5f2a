// The peak and the level eight floats at a time, for processors with AVX2.
#include "dsp/cpu_path.h"

#ifdef VORNIK_X86_PATHS
#define VEC_FLOATS 8
#define VEC_TARGET __attribute__((target("avx2")))
#define VEC_LEVEL_AND_FADE level_and_fade_avx2
#include "dsp/level_and_fade_vector.inc"
#endif
