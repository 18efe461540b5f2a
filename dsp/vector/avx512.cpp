// The vector stages sixteen floats at a time, for processors with AVX-512
// (its foundation, AVX512F) where the system saves the ZMM registers; chosen
// at run time. -ffp-contract=off keeps the compiler from fusing a multiply
// with an add, which AVX512F has instructions for: every product is rounded
// before it is added, as in the scalar code.
#include "dsp/vector/stages.h"

#ifdef VORNIK_X86_PATHS
#define VEC_FLOATS 16
#define VEC_TARGET __attribute__((target("avx512f")))
#include "dsp/vector/lanes.inc"
#include "dsp/vector/level_and_fade.inc"
#include "dsp/vector/transform.inc"
#include "dsp/vector/framing.inc"

extern const PathStages avx512_stages{vector_transform, vector_block_peak, vector_divide_block,
                                      vector_pack_block, vector_unpack_block};
#endif
