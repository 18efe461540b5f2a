#include "core/formats/wav_frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A frame in progress between two calls: the sum of its whole samples so
// far, how many of its channels they are, and the bytes of a sample not yet
// whole.
std::int64_t frame_sum = 0;
std::uint32_t frame_channels = 0;
std::uint8_t partial[8] = {};
std::size_t partial_bytes = 0;

constexpr double WIDE_SCALE = 2147483648.0;  // 2^31: full scale of a float sample
constexpr std::int32_t WIDE_MAX = 2147483647;
constexpr std::int32_t WIDE_MIN = -WIDE_MAX - 1;
constexpr std::int64_t HALF_STEP = 1 << 23;  // half of one 8-bit step in 32 bits

// A 32-bit float is truncated toward zero, as sox does.
std::int32_t from_float32(float value) {
  if (std::isnan(value)) return 0;
  const double wide = static_cast<double>(value) * WIDE_SCALE;
  if (wide >= WIDE_SCALE) return WIDE_MAX;
  if (wide <= -WIDE_SCALE) return WIDE_MIN;
  return static_cast<std::int32_t>(wide);
}

// A 64-bit float is rounded half away from zero, as sox does.
std::int32_t from_float64(double value) {
  if (std::isnan(value)) return 0;
  const double wide = value * WIDE_SCALE;
  if (wide < 0) return wide <= WIDE_MIN - 0.5 ? WIDE_MIN : static_cast<std::int32_t>(wide - 0.5);
  return wide >= WIDE_MAX + 0.5 ? WIDE_MAX : static_cast<std::int32_t>(wide + 0.5);
}

// The samples of each encoding, from their little-endian bytes.
std::int32_t u8_sample(const std::uint8_t* b) { return (b[0] - 128) * (1 << 24); }
std::int32_t s16_sample(const std::uint8_t* b) {
  return static_cast<std::int32_t>((std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 24));
}
std::int32_t s24_sample(const std::uint8_t* b) {
  return static_cast<std::int32_t>((std::uint32_t{b[0]} << 8) | (std::uint32_t{b[1]} << 16) |
                                   (std::uint32_t{b[2]} << 24));
}
std::int32_t s32_sample(const std::uint8_t* b) {
  return static_cast<std::int32_t>(std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                                   (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24));
}
std::int32_t f32_sample(const std::uint8_t* b) {
  const auto bits = static_cast<std::uint32_t>(s32_sample(b));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return from_float32(value);
}
std::int32_t f64_sample(const std::uint8_t* b) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return from_float64(value);
}

// A 32-bit value to 8 bits, rounded half up, clipped at 127.
std::uint8_t narrow(std::int32_t wide) {
  const std::int32_t rounded =
      wide > WIDE_MAX - HALF_STEP ? 127 : (wide + static_cast<std::int32_t>(HALF_STEP)) >> 24;
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(rounded));
}

// The mean of two, rounded half away from zero; it always fits 32 bits.
std::int32_t mean_of_two(std::int64_t sum) {
  return static_cast<std::int32_t>(sum >= 0 ? (sum + 1) / 2 : -((1 - sum) / 2));
}

// Whole frames of one encoding of `width` bytes a sample; mono and stereo
// have loops of their own, as nearly every WAV is one or the other, which
// the compiler can turn into vector code.
template <std::size_t width, std::int32_t (*sample)(const std::uint8_t*)>
void whole_frames(const std::uint8_t* from, std::size_t frames, std::uint16_t channels,
                  std::uint8_t* to) {
  if (channels == 1) {
    for (std::size_t i = 0; i < frames; ++i) to[i] = narrow(sample(from + i * width));
  } else if (channels == 2) {
    for (std::size_t i = 0; i < frames; ++i) {
      const std::uint8_t* f = from + 2 * i * width;
      to[i] = narrow(mean_of_two(std::int64_t{sample(f)} + sample(f + width)));
    }
  } else {
    for (std::size_t i = 0; i < frames; ++i, from += channels * width) {
      std::int64_t sum = 0;
      for (std::size_t c = 0; c < channels; ++c) sum += sample(from + c * width);
      to[i] = static_cast<std::uint8_t>(mono_sample(sum, channels));
    }
  }
}

// 16-bit mono, the most common recording: the same as narrow(s << 16), that
// is (s + 128) >> 8 held at 127 from 32640 up, worked on the two bytes so the
// compiler can use byte lanes: the high byte, plus one when the low byte is
// 128 or more, unless the high byte is already 127.
void pcm16_mono_frames(const std::uint8_t* from, std::size_t frames, std::uint8_t* to) {
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint8_t low = from[2 * i];
    const std::uint8_t high = from[2 * i + 1];
    const std::uint8_t carry = high != 0x7f ? static_cast<std::uint8_t>(low >> 7) : 0;
    to[i] = static_cast<std::uint8_t>(high + carry);
  }
}

// Unsigned 8-bit mono: each sample is its byte less 128.
void pcm8_mono_frames(const std::uint8_t* from, std::size_t frames, std::uint8_t* to) {
  for (std::size_t i = 0; i < frames; ++i) to[i] = static_cast<std::uint8_t>(from[i] ^ 0x80);
}

void convert_whole_frames(const WavLayout& layout, const std::uint8_t* from, std::size_t frames,
                          std::uint8_t* to) {
  const std::uint16_t channels = layout.channels;
  if (layout.encoding == WavEncoding::pcm && channels == 1 && layout.bits <= 16) {
    return layout.bits == 8 ? pcm8_mono_frames(from, frames, to)
                            : pcm16_mono_frames(from, frames, to);
  }
  if (layout.encoding == WavEncoding::ieee_float) {
    if (layout.bits == 32) return whole_frames<4, f32_sample>(from, frames, channels, to);
    return whole_frames<8, f64_sample>(from, frames, channels, to);
  }
  switch (layout.bits) {
    case 8: return whole_frames<1, u8_sample>(from, frames, channels, to);
    case 16: return whole_frames<2, s16_sample>(from, frames, channels, to);
    case 24: return whole_frames<3, s24_sample>(from, frames, channels, to);
    default: return whole_frames<4, s32_sample>(from, frames, channels, to);
  }
}

// Takes bytes into the frame in progress, up to the end of one sample; a
// frame made whole becomes one sample at `to`.
void take_into_frame(const WavLayout& layout, const std::uint8_t*& from, std::size_t& count,
                     std::uint8_t*& to) {
  const std::size_t width = layout.bits / 8u;
  const std::size_t take = std::min(count, width - partial_bytes);
  std::memcpy(partial + partial_bytes, from, take);
  partial_bytes += take;
  from += take;
  count -= take;
  if (partial_bytes < width) return;
  partial_bytes = 0;
  frame_sum += wide_sample(layout, partial);
  if (++frame_channels == layout.channels) {
    *to++ = static_cast<std::uint8_t>(mono_sample(frame_sum, layout.channels));
    frame_sum = 0;
    frame_channels = 0;
  }
}

}  // namespace

std::int32_t wide_sample(const WavLayout& layout, const std::uint8_t* bytes) {
  if (layout.encoding == WavEncoding::ieee_float) {
    return layout.bits == 32 ? f32_sample(bytes) : f64_sample(bytes);
  }
  switch (layout.bits) {
    case 8: return u8_sample(bytes);
    case 16: return s16_sample(bytes);
    case 24: return s24_sample(bytes);
    default: return s32_sample(bytes);
  }
}

std::int8_t mono_sample(std::int64_t sum, std::uint16_t channels) {
  const std::int64_t twice = 2 * static_cast<std::int64_t>(channels);
  const std::int64_t mean =
      sum >= 0 ? (2 * sum + channels) / twice : -((-2 * sum + channels) / twice);
  return static_cast<std::int8_t>(narrow(static_cast<std::int32_t>(mean)));
}

std::size_t convert_frames(const WavLayout& layout, const std::uint8_t* from, std::size_t count,
                           std::uint8_t* to) {
  std::uint8_t* const start = to;
  while (count > 0 && (partial_bytes > 0 || frame_channels > 0)) {
    take_into_frame(layout, from, count, to);
  }
  const std::size_t frames = count / layout.block_align;
  convert_whole_frames(layout, from, frames, to);
  to += frames;
  from += frames * layout.block_align;
  count -= frames * layout.block_align;
  while (count > 0) take_into_frame(layout, from, count, to);
  return static_cast<std::size_t>(to - start);
}

void reset_frames() {
  frame_sum = 0;
  frame_channels = 0;
  partial_bytes = 0;
}
