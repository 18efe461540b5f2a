// The vector stages four floats at a time, with the NEON unit that every
// ARM64 processor has. ARM64's multiply-add instructions round once, so the
// build (-ffp-contract=off) never lets the compiler form them: every product
// is rounded before it is added, as in the scalar code.
#include "core/vector/vector_stages.h"

#ifdef VORNIK_NEON_PATH
#define VEC_FLOATS 4
#define VEC_TARGET
#include "core/vector/lanes.inc"
#include "core/vector/level_and_fade.inc"
#include "core/vector/transform.inc"
#include "core/vector/framing.inc"

extern const PathStages neon_stages{CpuPath::neon, vector_transform, vector_block_peak,
                                    vector_divide_block, vector_pack_block, vector_unpack_block};
#endif
