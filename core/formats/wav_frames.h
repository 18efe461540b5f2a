// A WAV's frames as the signed 8-bit mono samples the block pipeline takes,
// the same as sox gives with
//   sox -D SRC -t raw -e signed-integer -b 8 -c 1 -
// Each sample becomes a 32-bit value first (an integer sample moved to the
// top bits; a float times 2^31 and clipped, truncated toward zero for a
// 32-bit float and rounded half away from zero for a 64-bit one),
// the channels of a frame are mixed as sox mixes them (mixed_sample), and
// the mix is rounded to 8 bits half up, clipped at 127. A NaN counts as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/formats/wav_header.h"

// One sample of the layout's encoding, from its little-endian bytes, as a
// 32-bit value.
std::int32_t wide_sample(const WavLayout& layout, const std::uint8_t* bytes);

// A frame's mix, as sox makes it: each channel's wide sample times
// mix_scale(channels), 1 / channels in double precision, added to the mix in
// channel order (add_to_mix, from 0); mixed_sample rounds the mix half away
// from zero to 32 bits and that to one signed 8-bit sample. For 1, 2 or any
// power of two channels this is the exact mean; for other counts a mean
// exactly half way between two values goes the way the rounded terms take
// it, as in sox.
double mix_scale(std::uint16_t channels);
double add_to_mix(double mix, std::int32_t wide, double scale);
std::int8_t mixed_sample(double mix);

// The signed 8-bit sample a mono 32-bit float WAV's sample `value` gives:
// for a caller whose samples are floats already.
std::int8_t float_sample(float value);

// A frame in progress between two calls of convert_frames: the mix of its
// whole samples so far, how many of its channels they are, and the bytes of
// a sample not yet whole. A new source starts from FrameState{}.
struct FrameState {
  double frame_mix = 0.0;
  std::uint32_t frame_channels = 0;
  std::uint8_t partial[8] = {};
  std::size_t partial_bytes = 0;
};

// Turns `count` bytes of frames into samples at `to`, one per whole frame,
// and returns how many it wrote. A frame may be split between two calls:
// its first part is kept in `state` until the rest comes.
std::size_t convert_frames(const WavLayout& layout, FrameState& state, const std::uint8_t* from,
                           std::size_t count, std::uint8_t* to);
