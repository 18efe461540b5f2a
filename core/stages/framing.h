// Block framing: carries the source through the stages and into the
// destination.
#pragma once

#include <cstdint>

// Reads the source to its end in blocks of 4096 bytes. Each block is packed
// into work_buf as two channels (its first half in the real parts, its second
// half in the imaginary parts), run through spectral_stage and level_and_fade,
// converted back with to_sample and written in the layout it was read in.
//
// The r < 4096 bytes after the last full block make one final pass: channel A
// is their first ceil(r/2) bytes, channel B the next floor(r/2), the rest of
// work_buf is 0, and exactly r bytes are written. xfer_buf beyond r keeps
// what the previous pass left there.
//
// With the gate on (gate_peak), a block or final piece whose own source
// samples, as read, all lie below gate_peak in magnitude skips the stages
// and is written as that many zero samples.
//
// A full block of raw samples is packed straight from the read buffer where
// it lies whole there, and made straight in the write buffer where a raw
// destination has room for it, saving two copies; either way xfer_buf ends
// holding the last pass's output, as if every block had passed through it.
void process_blocks();

// One full block in xfer_buf through the stages, as process_blocks runs it:
// pack, spectral_stage, level_and_fade, unpack. No reading or writing.
void process_full_block();

// One processed value as an output sample: times 256, truncated toward zero,
// clamped to -127..127 (never -128).
std::uint8_t to_sample(float value);
