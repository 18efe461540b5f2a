// The vector stages eight floats at a time, for processors with AVX2; chosen
// at run time. The target has no fused multiply-add, so every product is
// rounded before it is added, as in the scalar code.
#include "dsp/vector/stages.h"

#ifdef VORNIK_X86_PATHS
#define VEC_FLOATS 8
#define VEC_TARGET __attribute__((target("avx2")))
#include "dsp/vector/lanes.inc"
#include "dsp/vector/level_and_fade.inc"
#include "dsp/vector/transform.inc"
#include "dsp/vector/framing.inc"

extern const PathStages avx2_stages{vector_transform, vector_block_peak, vector_divide_block,
                                    vector_pack_block, vector_unpack_block};
#endif
