// The vector stages four floats at a time, with the SSE2 that every x86-64
// processor has.
#include "dsp/vector/stages.h"

#ifdef VORNIK_X86_PATHS
#define VEC_FLOATS 4
#define VEC_TARGET
#include "dsp/vector/lanes.inc"
#include "dsp/vector/level_and_fade.inc"
#include "dsp/vector/transform.inc"
#include "dsp/vector/framing.inc"

extern const PathStages sse2_stages{vector_transform, vector_block_peak, vector_divide_block,
                                    vector_pack_block, vector_unpack_block};
#endif
