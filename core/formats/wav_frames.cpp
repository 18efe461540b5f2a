#include "core/formats/wav_frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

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

// Any encoding and any number of channels: each frame's wide samples mixed
// as sox mixes them (mix_scale, mixed_sample). The loops below give the same
// samples for the layouts nearly every WAV has.
template <std::size_t width, std::int32_t (*sample)(const std::uint8_t*)>
void general_frames(const std::uint8_t* from, std::size_t frames, std::uint16_t channels,
                    std::uint8_t* to) {
  // The mixes of up to MIX_FRAMES frames at a time, channel by channel, so
  // that the frames' additions, each in its own channel order, run side by
  // side rather than one after another.
  constexpr std::size_t MIX_FRAMES = 256;
  double mixes[MIX_FRAMES];
  const double scale = mix_scale(channels);
  const std::size_t frame_bytes = channels * width;
  for (std::size_t first = 0; first < frames; first += MIX_FRAMES) {
    const std::size_t count = std::min(MIX_FRAMES, frames - first);
    const std::uint8_t* frame = from + first * frame_bytes;
    for (std::size_t i = 0; i < count; ++i) mixes[i] = 0.0;
    for (std::size_t c = 0; c < channels; ++c) {
      for (std::size_t i = 0; i < count; ++i) {
        mixes[i] = add_to_mix(mixes[i], sample(frame + i * frame_bytes + c * width), scale);
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      to[first + i] = static_cast<std::uint8_t>(mixed_sample(mixes[i]));
    }
  }
}

// Each encoding's reader of one sample and its general loop over frames:
// the one place that tells the encodings apart.
struct EncodingCode {
  std::int32_t (*sample)(const std::uint8_t* bytes);
  void (*frames)(const std::uint8_t* from, std::size_t frames, std::uint16_t channels,
                 std::uint8_t* to);
};

template <std::size_t width, std::int32_t (*sample)(const std::uint8_t*)>
constexpr EncodingCode CODE{sample, general_frames<width, sample>};

const EncodingCode& code_of(const WavLayout& layout) {
  if (layout.encoding == WavEncoding::ieee_float) {
    return layout.bits == 32 ? CODE<4, f32_sample> : CODE<8, f64_sample>;
  }
  switch (layout.bits) {
    case 8: return CODE<1, u8_sample>;
    case 16: return CODE<2, s16_sample>;
    case 24: return CODE<3, s24_sample>;
    default: return CODE<4, s32_sample>;
  }
}

// Integer mono of 16, 24 or 32 bits: narrow() of the sample moved to the top
// bits only looks at its two top bytes. It is the high byte, plus one when
// the byte below it is 128 or more, unless the high byte is already 127;
// worked on bytes, so the compiler can use byte lanes.
template <std::size_t width>
void integer_mono_frames(const std::uint8_t* from, std::size_t frames, std::uint8_t* to) {
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint8_t below = from[width * i + width - 2];
    const std::uint8_t high = from[width * i + width - 1];
    const std::uint8_t carry = high != 0x7f ? static_cast<std::uint8_t>(below >> 7) : 0;
    to[i] = static_cast<std::uint8_t>(high + carry);
  }
}

// Unsigned 8-bit mono: each sample is its byte less 128.
void pcm8_mono_frames(const std::uint8_t* from, std::size_t frames, std::uint8_t* to) {
  for (std::size_t i = 0; i < frames; ++i) to[i] = static_cast<std::uint8_t>(from[i] ^ 0x80);
}

// The two samples of an integer stereo frame, as signed values of their own
// width.
std::int32_t s16_value(const std::uint8_t* b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}
std::int32_t s24_value(const std::uint8_t* b) { return s24_sample(b) >> 8; }

// Unsigned 8-bit stereo: with a and b the bytes, the mean of a - 128 and
// b - 128 narrowed is (a - 128 + b - 128 + 1) >> 1, that is the bytes' mean
// rounded up, less 128; it never exceeds 127. Written on the unsigned bytes:
// GCC 12 for ARM64 gets the same sum of signed values wrong in vector code.
void pcm8_stereo_frames(const std::uint8_t* from, std::size_t frames, std::uint8_t* to) {
  for (std::size_t i = 0; i < frames; ++i) {
    const unsigned mean = (from[2 * i] + from[2 * i + 1] + 1u) >> 1;
    to[i] = static_cast<std::uint8_t>(mean ^ 0x80u);
  }
}

// Integer stereo of n = 16 or 24 bits. The wide samples a << s and b << s
// (s = 32 - n) sum to an even number, so their mean (a + b) << (s - 1) is
// exact, and narrowing it is (a + b + 2^(n - 8)) >> (n - 7), held at 127:
// all in 32 bits, with no rounding of the mean left to do.
template <std::size_t width, std::int32_t (*value)(const std::uint8_t*)>
void integer_stereo_frames(const std::uint8_t* from, std::size_t frames, std::uint8_t* to) {
  constexpr std::size_t bits = 8 * width;
  constexpr std::int32_t half = std::int32_t{1} << (bits - 8);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint8_t* f = from + 2 * width * i;
    const std::int32_t mean = (value(f) + value(f + width) + half) >> (bits - 7);
    to[i] = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::min(mean, 127)));
  }
}

// A 32-bit float sample's wide value as from_float32 gives it, in float
// arithmetic the compiler can keep in vector lanes: times 2^31 the float is
// exact (a power of two; a value too large for it becomes infinite, which
// clips the same), so its comparisons and its truncation are those of the
// double.
std::int32_t float32_wide(const std::uint8_t* b) {
  const auto bits = static_cast<std::uint32_t>(s32_sample(b));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  constexpr float SCALE = 2147483648.0f;
  constexpr float BELOW_SCALE = 2147483520.0f;  // the float next below 2^31
  const float wide = value * SCALE;
  // Held within the int32 range first (a NaN becomes -2^31), then the ends
  // and the NaN put right, all as selects.
  const auto truncated = static_cast<std::int32_t>(std::min(std::max(-SCALE, wide), BELOW_SCALE));
  const std::int32_t clipped = wide >= SCALE ? WIDE_MAX : truncated;
  return wide != wide ? 0 : clipped;
}

void float32_mono_frames(const std::uint8_t* from, std::size_t frames, std::uint8_t* to) {
  for (std::size_t i = 0; i < frames; ++i) to[i] = narrow(float32_wide(from + 4 * i));
}

// The mean of two wide samples, rounded half away from zero, narrowed: what
// the mix of two gives (mixed_sample), in 32 bits. With a = 2p + i and b = 2q + j
// (i, j the low bits), the mean is p + q, plus one when both are odd, plus
// one more when one of them is and p + q is not negative.
std::uint8_t narrow_mean_of_two(std::int32_t a, std::int32_t b) {
  const std::int32_t halves = (a >> 1) + (b >> 1);
  const std::int32_t odd_a = a & 1;
  const std::int32_t odd_b = b & 1;
  const std::int32_t mean =
      halves + (odd_a & odd_b) + ((odd_a ^ odd_b) & static_cast<std::int32_t>(halves >= 0));
  return narrow(mean);
}

template <std::int32_t (*sample)(const std::uint8_t*)>
void wide_stereo_frames(const std::uint8_t* from, std::size_t frames, std::uint8_t* to) {
  for (std::size_t i = 0; i < frames; ++i) {
    to[i] = narrow_mean_of_two(sample(from + 8 * i), sample(from + 8 * i + 4));
  }
}

// The layouts with a loop of their own; every other goes the general way.
using FrameLoop = void (*)(const std::uint8_t* from, std::size_t frames, std::uint8_t* to);

struct DirectLoop {
  WavEncoding encoding;
  std::uint16_t bits;
  std::uint16_t channels;
  FrameLoop loop;
};

constexpr DirectLoop DIRECT_LOOPS[] = {
    {WavEncoding::pcm, 8, 1, pcm8_mono_frames},
    {WavEncoding::pcm, 8, 2, pcm8_stereo_frames},
    {WavEncoding::pcm, 16, 1, integer_mono_frames<2>},
    {WavEncoding::pcm, 16, 2, integer_stereo_frames<2, s16_value>},
    {WavEncoding::pcm, 24, 1, integer_mono_frames<3>},
    {WavEncoding::pcm, 24, 2, integer_stereo_frames<3, s24_value>},
    {WavEncoding::pcm, 32, 1, integer_mono_frames<4>},
    {WavEncoding::pcm, 32, 2, wide_stereo_frames<s32_sample>},
    {WavEncoding::ieee_float, 32, 1, float32_mono_frames},
    {WavEncoding::ieee_float, 32, 2, wide_stereo_frames<float32_wide>},
};

void convert_whole_frames(const WavLayout& layout, const std::uint8_t* from, std::size_t frames,
                          std::uint8_t* to) {
  for (const DirectLoop& d : DIRECT_LOOPS) {
    if (d.encoding == layout.encoding && d.bits == layout.bits && d.channels == layout.channels) {
      return d.loop(from, frames, to);
    }
  }
  code_of(layout).frames(from, frames, layout.channels, to);
}

// Takes bytes into the frame in progress, up to the end of one sample; a
// frame made whole becomes one sample at `to`.
void take_into_frame(const WavLayout& layout, FrameState& state, const std::uint8_t*& from,
                     std::size_t& count, std::uint8_t*& to) {
  const std::size_t width = layout.bits / 8u;
  const std::size_t take = std::min(count, width - state.partial_bytes);
  std::memcpy(state.partial + state.partial_bytes, from, take);
  state.partial_bytes += take;
  from += take;
  count -= take;
  if (state.partial_bytes < width) return;
  state.partial_bytes = 0;
  state.frame_mix = add_to_mix(state.frame_mix, wide_sample(layout, state.partial),
                               mix_scale(layout.channels));
  if (++state.frame_channels == layout.channels) {
    *to++ = static_cast<std::uint8_t>(mixed_sample(state.frame_mix));
    state.frame_mix = 0.0;
    state.frame_channels = 0;
  }
}

}  // namespace

std::int32_t wide_sample(const WavLayout& layout, const std::uint8_t* bytes) {
  return code_of(layout).sample(bytes);
}

std::int8_t float_sample(float value) {
  return static_cast<std::int8_t>(narrow(from_float32(value)));
}

double mix_scale(std::uint16_t channels) { return 1.0 / static_cast<double>(channels); }

double add_to_mix(double mix, std::int32_t wide, double scale) {
  return mix + static_cast<double>(wide) * scale;
}

std::int8_t mixed_sample(double mix) {
  // Half away from zero: truncated toward zero after half a step outward
  // (exact, as the mix stays far below 2^52). A mix of values in 32 bits stays
  // within them but for the rounding of the scaled terms, which the clip takes
  // back.
  const auto rounded = static_cast<std::int64_t>(mix + (mix < 0 ? -0.5 : 0.5));
  const std::int64_t clipped =
      std::min<std::int64_t>(std::max<std::int64_t>(rounded, WIDE_MIN), WIDE_MAX);
  return static_cast<std::int8_t>(narrow(static_cast<std::int32_t>(clipped)));
}

std::size_t convert_frames(const WavLayout& layout, FrameState& state, const std::uint8_t* from,
                           std::size_t count, std::uint8_t* to) {
  std::uint8_t* const start = to;
  while (count > 0 && (state.partial_bytes > 0 || state.frame_channels > 0)) {
    take_into_frame(layout, state, from, count, to);
  }
  const std::size_t frames = count / layout.block_align;
  convert_whole_frames(layout, from, frames, to);
  to += frames;
  from += frames * layout.block_align;
  count -= frames * layout.block_align;
  while (count > 0) take_into_frame(layout, state, from, count, to);
  return static_cast<std::size_t>(to - start);
}
