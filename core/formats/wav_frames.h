// A WAV's frames as the signed 8-bit mono samples the block pipeline takes,
// the same as sox gives with
//   sox -D SRC -t raw -e signed-integer -b 8 -c 1 -
// Each sample becomes a 32-bit value first (an integer sample moved to the
// top bits; a float times 2^31 and clipped, truncated toward zero for a
// 32-bit float and rounded half away from zero for a 64-bit one),
// the channels of a frame are averaged, rounded half away from zero, and the
// mean is rounded to 8 bits half up, clipped at 127. A NaN counts as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/formats/wav_header.h"

// One sample of the layout's encoding, from its little-endian bytes, as a
// 32-bit value.
std::int32_t wide_sample(const WavLayout& layout, const std::uint8_t* bytes);

// The mean of a frame's `channels` wide samples, whose sum is `sum`, as one
// signed 8-bit sample.
std::int8_t mono_sample(std::int64_t sum, std::uint16_t channels);

// Turns `count` bytes of frames into samples at `to`, one per whole frame,
// and returns how many it wrote. A frame may be split between two calls:
// its first part is kept in frame_state until the rest comes.
std::size_t convert_frames(const WavLayout& layout, const std::uint8_t* from, std::size_t count,
                           std::uint8_t* to);

// Forgets a frame in progress, for a new source.
void reset_frames();
