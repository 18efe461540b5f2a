// The transform four floats at a time, with the SSE2 that every x86-64
// processor has.
#include "dsp/cpu_path.h"

#ifdef VORNIK_X86_PATHS
#define VEC_FLOATS 4
#define VEC_TARGET
#define VEC_TRANSFORM transform_sse2
#include "dsp/transform_vector.inc"
#endif
