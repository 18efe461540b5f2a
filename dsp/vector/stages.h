// The vector stages of each path, and what each entry of a VectorStages
// replaces:
//   transform     transform() of dsp/transform.cpp: the bit reversal by tiles,
//                 fused with the passes shorter than a vector, then two
//                 passes per sweep; the twiddles walked beside all of it
//                 (dsp/vector/twiddle_chains.h)
//   block_peak    the peak scan of dsp/level_and_fade.cpp
//   divide_block  its level: every value of work_buf divided by the divisor
//   pack_block    the packing of a full block in dsp/framing.cpp
//   unpack_block  its unpacking, with to_sample for every value
// Built from one source for every width: sse2.cpp, avx2.cpp and neon.cpp
// each set the width and the instruction set, then include lanes.inc (the
// vectors of that width), level_and_fade.inc and transform.inc; framing.cpp
// serves every path with 16-byte vectors.
#pragma once

#include "dsp/vector/cpu_path.h"

#ifdef VORNIK_X86_PATHS
extern const VectorStages sse2_stages;
extern const VectorStages avx2_stages;
#endif
#ifdef VORNIK_NEON_PATH
extern const VectorStages neon_stages;
#endif

// xfer_buf[k] -> work_buf[2k], xfer_buf[2048 + k] -> work_buf[2k + 1].
void pack_block_vector();

// to_sample(work_buf[2k]) -> xfer_buf[k], to_sample(work_buf[2k + 1]) ->
// xfer_buf[2048 + k].
void unpack_block_vector();
