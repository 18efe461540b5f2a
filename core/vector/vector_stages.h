// The paths the hot stages can run, and the stage table of each vector path.
// Every path does the same float operations on the same values, so all of
// them give bit-identical results; the choice only changes speed.
//
// What each entry of a table does:
//   transform     transform(): bit reversal, then the 11 butterfly passes. The
//                 vector paths do the bit reversal by tiles, fused with the
//                 passes shorter than a vector, then two passes per sweep
//                 and the last two to four in one; every path reads its
//                 twiddles from twiddle_table()
//   block_peak    the peak scan of level_and_fade
//   divide_block  its level: every value of work_buf divided by the divisor
//   pack_block    the packing of a full block of samples in process_blocks
//   unpack_block  its unpacking into samples, with to_sample for every value
// The scalar table, built by the stages from their plain loops, is the
// reference. The vector ones are built from one source for every width:
// sse2.cpp, avx2.cpp, avx512.cpp and neon.cpp each set the width and the
// instruction set, then include lanes.inc (the vectors of that width),
// level_and_fade.inc, transform.inc and framing.inc.
#pragma once

#include <cstdint>

#include "core/shared/buffers.h"

// The vector paths a build has: none in a VORNIK_SCALAR build; SSE2, AVX2 and
// AVX-512 on x86-64; NEON on little-endian ARM64.
#if !defined(VORNIK_SCALAR) && defined(__x86_64__)
#define VORNIK_X86_PATHS 1
#endif
#if !defined(VORNIK_SCALAR) && defined(__aarch64__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VORNIK_NEON_PATH 1
#endif
#if defined(VORNIK_X86_PATHS) || defined(VORNIK_NEON_PATH)
#define VORNIK_VECTOR_PATHS 1
#endif

enum class CpuPath { scalar, sse2, avx2, avx512, neon };

// The hot inner loops of the stages, as one path runs them; `path` names the
// path whose code the table holds.
struct PathStages {
  CpuPath path;
  void (*transform)(WorkBuf& work_buf, std::int16_t direction);
  float (*block_peak)(const WorkBuf& work_buf);
  void (*divide_block)(WorkBuf& work_buf, float divisor);
  void (*pack_block)(const std::uint8_t* samples, WorkBuf& work_buf);
  void (*unpack_block)(const WorkBuf& work_buf, std::uint8_t* samples);
};

#ifdef VORNIK_X86_PATHS
extern const PathStages sse2_stages;
extern const PathStages avx2_stages;
extern const PathStages avx512_stages;
#endif
#ifdef VORNIK_NEON_PATH
extern const PathStages neon_stages;
#endif
