// The direct loops that convert the common WAV layouts against the general
// path that sums each frame's wide samples: every layout must give the same
// samples for every frame, whole or split between two calls. 16-bit mono and
// 24-bit mono are tried on every sample value, 16-bit stereo on every sum of
// two, the rest on edge values and many random frames. (The sox-made WAVs of
// wav_source_test check the general path itself against sox.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/formats/wav_frames.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

WavLayout layout_of(WavEncoding encoding, int bits, int channels) {
  WavLayout layout;
  layout.encoding = encoding;
  layout.bits = static_cast<std::uint16_t>(bits);
  layout.channels = static_cast<std::uint16_t>(channels);
  layout.block_align = static_cast<std::uint16_t>(channels * bits / 8);
  layout.rate = 44100;
  return layout;
}

std::string name_of(const WavLayout& l) {
  return std::string(l.encoding == WavEncoding::ieee_float ? "float " : "integer ") +
         std::to_string(l.bits) + "-bit, " + std::to_string(l.channels) + " channels";
}

// The general path, frame by frame: the mix of the frame's wide samples.
Bytes general_samples(const WavLayout& layout, const Bytes& frames) {
  Bytes out;
  const std::size_t width = layout.bits / 8u;
  const double scale = mix_scale(layout.channels);
  for (std::size_t at = 0; at + layout.block_align <= frames.size(); at += layout.block_align) {
    double mix = 0.0;
    for (std::size_t c = 0; c < layout.channels; ++c) {
      mix = add_to_mix(mix, wide_sample(layout, frames.data() + at + c * width), scale);
    }
    out.push_back(static_cast<std::uint8_t>(mixed_sample(mix)));
  }
  return out;
}

// convert_frames over the bytes in one call, or in pieces of 1 to 7 bytes
// that split samples and frames between calls.
Bytes converted(const WavLayout& layout, const Bytes& frames, bool in_pieces) {
  FrameState state;
  Bytes out(frames.size() / layout.block_align + 1);
  std::size_t done = 0;
  std::minstd_rand gen(7);
  for (std::size_t at = 0; at < frames.size();) {
    const std::size_t take = in_pieces ? std::min<std::size_t>(1 + gen() % 7, frames.size() - at)
                                       : frames.size() - at;
    done += convert_frames(layout, state, frames.data() + at, take, out.data() + done);
    at += take;
  }
  out.resize(done);
  return out;
}

// Expects convert_frames to give the general path's samples, for all the
// frames in one call and for their first 64 KiB in small pieces, and names
// the first frame that differs.
void expect_general_samples(const WavLayout& layout, const Bytes& frames) {
  const Bytes expected = general_samples(layout, frames);
  ASSERT_EQ(expected.size(), frames.size() / layout.block_align);
  const std::size_t piece_frames =
      std::min<std::size_t>(expected.size(), 65536u / layout.block_align);
  for (const bool in_pieces : {false, true}) {
    const Bytes start(frames.begin(), frames.begin() + piece_frames * layout.block_align);
    const Bytes got = in_pieces ? converted(layout, start, true) : converted(layout, frames, false);
    ASSERT_EQ(got.size(), in_pieces ? piece_frames : expected.size()) << name_of(layout);
    const auto differs = std::mismatch(got.begin(), got.end(), expected.begin());
    if (differs.first == got.end()) continue;
    const std::size_t i = static_cast<std::size_t>(differs.first - got.begin());
    std::ostringstream bytes;
    for (std::size_t b = 0; b < layout.block_align; ++b) {
      bytes << ' ' << int{frames[i * layout.block_align + b]};
    }
    ADD_FAILURE() << name_of(layout) << (in_pieces ? ", in pieces" : ", whole") << ": frame "
                  << i << " of bytes" << bytes.str() << " gives "
                  << int{static_cast<std::int8_t>(got[i])} << ", not "
                  << int{static_cast<std::int8_t>(expected[i])};
  }
}

void put_le(Bytes& to, std::uint64_t value, int width) {
  for (int b = 0; b < width; ++b) to.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
}

void put_float(Bytes& to, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  put_le(to, bits, 4);
}

// Random frames of any bytes.
void put_noise(Bytes& to, std::size_t bytes, unsigned seed) {
  std::mt19937 gen(seed);
  for (std::size_t i = 0; i < bytes; ++i) to.push_back(static_cast<std::uint8_t>(gen()));
}

TEST(WavFrames, IntegerMonoOnEverySampleValue) {
  for (const int bits : {8, 16, 24}) {
    const WavLayout layout = layout_of(WavEncoding::pcm, bits, 1);
    Bytes frames;
    for (std::uint32_t v = 0; v < (std::uint32_t{1} << bits); ++v) put_le(frames, v, bits / 8);
    expect_general_samples(layout, frames);
  }
}

// 16-bit stereo depends on the sum of the two samples only: every sum, each
// as two ways of making it, then random frames.
TEST(WavFrames, Integer16StereoOnEverySumOfTwo) {
  const WavLayout layout = layout_of(WavEncoding::pcm, 16, 2);
  Bytes frames;
  for (std::int32_t sum = -65536; sum <= 65534; ++sum) {
    const std::int32_t a = sum / 2;
    const std::int32_t b = sum - a;
    const std::int32_t apart = sum >= 0 ? 32767 : -32768;  // as far apart as the sum allows
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{apart, sum - apart}}) {
      put_le(frames, static_cast<std::uint16_t>(x), 2);
      put_le(frames, static_cast<std::uint16_t>(y), 2);
    }
  }
  put_noise(frames, 4 << 20, 16);
  expect_general_samples(layout, frames);
}

// How far apart in a list of edge values a frame's channels take theirs: all
// the same value (the mean is that value), neighbours (a sum one off the
// midpoint of two 8-bit results, or both odd around it), and far apart.
constexpr std::size_t SPREADS[] = {0, 1, 2, 7};

// The other integer layouts: full scale, the midpoints between two 8-bit
// results and one off them, in every channel, then random frames.
TEST(WavFrames, IntegerLayoutsOnEdgesAndNoise) {
  for (const int bits : {8, 16, 24, 32}) {
    for (const int channels : {1, 2, 3, 6}) {
      const WavLayout layout = layout_of(WavEncoding::pcm, bits, channels);
      const std::int64_t top = (std::int64_t{1} << (bits - 1)) - 1;
      const std::int64_t step = std::int64_t{1} << (bits - 8);
      std::vector<std::int64_t> edges{top, -top - 1, 0, -1, 1};
      for (std::int64_t k = -128; k < 128; ++k) {
        for (const std::int64_t d : {-1, 0, 1}) edges.push_back(k * step + step / 2 + d);
      }
      Bytes frames;
      const std::uint64_t offset = bits == 8 ? 128 : 0;  // 8-bit samples are unsigned
      for (const std::size_t spread : SPREADS) {
        for (std::size_t e = 0; e < edges.size(); ++e) {
          for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
            const std::int64_t v = edges[(e + c * spread) % edges.size()];
            put_le(frames, static_cast<std::uint64_t>(v) + offset, bits / 8);
          }
        }
      }
      // Full scale and zero against every edge value, in either channel.
      for (std::size_t special = 0; special < 5; ++special) {
        for (const std::int64_t v : edges) {
          for (int c = 0; c < channels; ++c) {
            const std::int64_t in_channel = c == 0 ? edges[special] : v;
            put_le(frames, static_cast<std::uint64_t>(in_channel) + offset, bits / 8);
          }
          for (int c = 0; c < channels; ++c) {
            const std::int64_t in_channel = c == 1 ? edges[special] : v;
            put_le(frames, static_cast<std::uint64_t>(in_channel) + offset, bits / 8);
          }
        }
      }
      put_noise(frames, layout.block_align * 200000u, static_cast<unsigned>(bits + channels));
      expect_general_samples(layout, frames);
    }
  }
}

// Floats beyond and at full scale, infinities, NaNs, zeros of both signs,
// subnormals, the midpoints between two 8-bit results give or take a few
// steps of the float (near +-1/256 those steps are single steps of the wide
// value, so a frame's sum can be odd), and random bit patterns.
TEST(WavFrames, FloatLayoutsOnEdgesAndNoise) {
  std::vector<float> edges{0.0f,
                           -0.0f,
                           1.0f,
                           -1.0f,
                           2.0f,
                           -2.0f,
                           1e30f,
                           -1e30f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::denorm_min(),
                           -std::numeric_limits<float>::denorm_min()};
  const std::size_t specials = edges.size();  // the values above, before the midpoints
  for (int k = -128; k <= 128; ++k) {
    for (const float mid : {(k + 0.5f) / 128, k / 128.0f}) {
      float below = mid;
      float above = mid;
      for (int ulp = 0; ulp < 3; ++ulp) {
        edges.push_back(below = std::nextafter(below, -2.0f));
        edges.push_back(above = std::nextafter(above, 2.0f));
      }
      edges.push_back(mid);
    }
  }
  for (const int bits : {32, 64}) {
    for (const int channels : {1, 2, 3}) {
      const WavLayout layout = layout_of(WavEncoding::ieee_float, bits, channels);
      Bytes frames;
      const auto put = [&](float v) {
        if (bits == 32) {
          put_float(frames, v);
        } else {
          const double wide = v;
          std::uint64_t bits64;
          std::memcpy(&bits64, &wide, sizeof bits64);
          put_le(frames, bits64, 8);
        }
      };
      // Each value before the midpoints against every edge value, in either
      // channel.
      for (std::size_t special = 0; special < specials; ++special) {
        for (const float v : edges) {
          for (int c = 0; c < channels; ++c) put(c == 0 ? edges[special] : v);
          for (int c = 0; c < channels; ++c) put(c == 1 ? edges[special] : v);
        }
      }
      for (const std::size_t spread : SPREADS) {
        for (std::size_t e = 0; e < edges.size(); ++e) {
          for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
            put(edges[(e + c * spread) % edges.size()]);
          }
        }
      }
      put_noise(frames, layout.block_align * 200000u, static_cast<unsigned>(bits * channels));
      expect_general_samples(layout, frames);
    }
  }
}

}  // namespace
