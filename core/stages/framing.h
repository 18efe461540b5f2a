// Block framing: one block of samples through the stages and back into
// samples, with the code path, buffer and settings it is handed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/shared/buffers.h"
#include "core/vector/vector_stages.h"

// A full block of 4096 samples from `in` into `out` (the same bytes or
// apart): packed into work_buf as two channels (its first half in the real
// parts, its second half in the imaginary parts), run through
// spectral_stage and level_and_fade, converted back with to_sample and
// written in the layout it was read in. With the gate on (gate_peak), a
// block whose own samples all lie below gate_peak in magnitude skips the
// stages and comes out as 4096 zero samples.
void process_full_block(const PathStages& stages, WorkBuf& work_buf,
                        const RunSettings& settings, const std::uint8_t* in, std::uint8_t* out);

// The r = `count` < 4096 samples after the last full block, in place: channel
// A is their first ceil(r/2), channel B the next floor(r/2), the rest of
// work_buf is 0, and exactly r samples come out, with the plain loops. The
// gate applies as to a full block.
void process_final_piece(const PathStages& stages, WorkBuf& work_buf,
                         const RunSettings& settings, std::uint8_t* samples, std::size_t count);

// One processed value as an output sample: times 256, truncated toward zero,
// clamped to -127..127 (never -128).
std::uint8_t to_sample(float value);
