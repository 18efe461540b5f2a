// The peak and the level four floats at a time, with SSE2.
#include "dsp/cpu_path.h"

#ifdef VORNIK_X86_PATHS
#define VEC_FLOATS 4
#define VEC_TARGET
#define VEC_LEVEL_AND_FADE level_and_fade_sse2
#include "dsp/level_and_fade_vector.inc"
#endif
