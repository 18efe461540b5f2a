// The vector stages four floats at a time, with the SSE2 that every x86-64
// processor has.
#include "core/vector/vector_stages.h"

#ifdef VORNIK_X86_PATHS
#define VEC_FLOATS 4
#define VEC_TARGET
#include "core/vector/lanes.inc"
#include "core/vector/level_and_fade.inc"
#include "core/vector/transform.inc"
#include "core/vector/framing.inc"

extern const PathStages sse2_stages{CpuPath::sse2, vector_transform, vector_block_peak,
                                    vector_divide_block, vector_pack_block, vector_unpack_block};
#endif
