// The vector stages sixteen floats at a time, for processors with AVX-512
// (its foundation, AVX512F) where the system saves the ZMM registers; chosen
// at run time. -ffp-contract=off keeps the compiler from fusing a multiply
// with an add, which AVX512F has instructions for: every product is rounded
// before it is added, as in the scalar code.
#include "core/vector/vector_stages.h"

#ifdef VORNIK_X86_PATHS
#define VEC_FLOATS 16
#define VEC_TARGET __attribute__((target("avx512f")))
#include "core/vector/lanes.inc"
#include "core/vector/level_and_fade.inc"
#include "core/vector/transform.inc"
#include "core/vector/framing.inc"

extern const PathStages avx512_stages{CpuPath::avx512, vector_transform, vector_block_peak,
                                      vector_divide_block, vector_pack_block, vector_unpack_block};
#endif
