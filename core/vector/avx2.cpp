// The vector stages eight floats at a time, for processors with AVX2; chosen
// at run time. The target has no fused multiply-add, so every product is
// rounded before it is added, as in the scalar code.
#include "core/vector/vector_stages.h"

#ifdef VORNIK_X86_PATHS
#define VEC_FLOATS 8
#define VEC_TARGET __attribute__((target("avx2")))
#include "core/vector/lanes.inc"
#include "core/vector/level_and_fade.inc"
#include "core/vector/transform.inc"
#include "core/vector/framing.inc"

extern const PathStages avx2_stages{CpuPath::avx2, vector_transform, vector_block_peak,
                                    vector_divide_block, vector_pack_block, vector_unpack_block};
#endif
