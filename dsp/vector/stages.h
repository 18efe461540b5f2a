// The stage table of each path, and what each entry does:
//   transform     transform(): bit reversal, then the 11 butterfly passes. The
//                 vector paths do the bit reversal by tiles, fused with the
//                 passes shorter than a vector, then two passes per sweep;
//                 every path reads its twiddles from twiddle_table()
//   block_peak    the peak scan of level_and_fade
//   divide_block  its level: every value of work_buf divided by the divisor
//   pack_block    the packing of a full block in process_blocks
//   unpack_block  its unpacking, with to_sample for every value
// The scalar table holds the plain loops of dsp/ (dsp/scalar_stages.h). The
// vector ones are built from one source for every width: sse2.cpp, avx2.cpp,
// avx512.cpp and neon.cpp each set the width and the instruction set, then
// include lanes.inc (the vectors of that width), level_and_fade.inc,
// transform.inc and framing.inc.
#pragma once

#include "dsp/vector/cpu_path.h"

extern const PathStages scalar_stages;
#ifdef VORNIK_X86_PATHS
extern const PathStages sse2_stages;
extern const PathStages avx2_stages;
extern const PathStages avx512_stages;
#endif
#ifdef VORNIK_NEON_PATH
extern const PathStages neon_stages;
#endif

