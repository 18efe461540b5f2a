#include "dsp/wav_frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A frame in progress: the sum of its whole samples so far, how many of its
// channels they are, and the bytes of a sample not yet whole.
std::int64_t frame_sum = 0;
std::uint32_t frame_channels = 0;
std::uint8_t partial[8] = {};
std::size_t partial_bytes = 0;

constexpr double WIDE_SCALE = 2147483648.0;  // 2^31: full scale of a float sample
constexpr std::int32_t WIDE_MAX = 2147483647;
constexpr std::int32_t WIDE_MIN = -WIDE_MAX - 1;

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

std::uint64_t le_bytes(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

void add_sample(const WavLayout& layout, const std::uint8_t* bytes, std::uint8_t*& to) {
  frame_sum += wide_sample(layout, bytes);
  if (++frame_channels == layout.channels) {
    *to++ = static_cast<std::uint8_t>(mono_sample(frame_sum, layout.channels));
    frame_sum = 0;
    frame_channels = 0;
  }
}

}  // namespace

std::int32_t wide_sample(const WavLayout& layout, const std::uint8_t* bytes) {
  const std::size_t width = layout.bits / 8u;
  const std::uint64_t raw = le_bytes(bytes, width);
  if (layout.encoding == WavEncoding::ieee_float) {
    if (width == 4) {
      float value;
      const auto bits = static_cast<std::uint32_t>(raw);
      std::memcpy(&value, &bits, sizeof value);
      return from_float32(value);
    }
    double value;
    std::memcpy(&value, &raw, sizeof value);
    return from_float64(value);
  }
  if (width == 1) return (static_cast<std::int32_t>(raw) - 128) * (1 << 24);
  // Moved to the top of 32 bits, the sign bit of the sample becomes the sign.
  const auto top = static_cast<std::uint32_t>(raw << (32 - 8 * width));
  return static_cast<std::int32_t>(top);
}

std::int8_t mono_sample(std::int64_t sum, std::uint16_t channels) {
  const std::int64_t twice = 2 * static_cast<std::int64_t>(channels);
  const std::int64_t mean = sum >= 0 ? (2 * sum + channels) / twice : -((-2 * sum + channels) / twice);
  if (mean > WIDE_MAX - (1 << 23)) return 127;
  return static_cast<std::int8_t>((mean + (1 << 23)) >> 24);
}

std::size_t convert_frames(const WavLayout& layout, const std::uint8_t* from, std::size_t count,
                           std::uint8_t* to) {
  std::uint8_t* const start = to;
  const std::size_t width = layout.bits / 8u;
  if (partial_bytes > 0) {
    const std::size_t take = std::min(count, width - partial_bytes);
    std::memcpy(partial + partial_bytes, from, take);
    partial_bytes += take;
    from += take;
    count -= take;
    if (partial_bytes < width) return 0;
    add_sample(layout, partial, to);
    partial_bytes = 0;
  }
  for (; count >= width; from += width, count -= width) add_sample(layout, from, to);
  std::memcpy(partial, from, count);
  partial_bytes = count;
  return static_cast<std::size_t>(to - start);
}

void reset_frames() {
  frame_sum = 0;
  frame_channels = 0;
  partial_bytes = 0;
}
