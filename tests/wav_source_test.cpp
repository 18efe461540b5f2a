// A WAV source's samples against sox's own: every WAV here is read by the
// command's format layer and by the recipe
//   sox -D SRC -t raw -e signed-integer -b 8 -c 1 -
// and the two must give the same bytes. The samples sit on the edges that
// tell one rounding or mixing from another: full scale, clipping, and the
// midpoints between two 8-bit values, alone and as the mean of a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "process.h"
#include "wav_files.h"
#include "wav_layer.h"


namespace {

// Frames of `channels` integer samples of `bits` bits (signed), on the edges
// between two 8-bit results: each frame's sum is the midpoint of two 8-bit
// values, or one off it, spread over the channels; then full scale, and
// noise.
std::vector<std::int64_t> edge_frames(int bits, int channels) {
  const std::int64_t top = (std::int64_t{1} << (bits - 1)) - 1;
  const std::int64_t bottom = -top - 1;
  const std::int64_t step = std::int64_t{1} << (bits - 8);  // one 8-bit step
  std::vector<std::int64_t> v;
  const auto frame_with_sum = [&](std::int64_t sum) {
    std::vector<std::int64_t> f(channels, sum / channels);
    f[0] += sum - (sum / channels) * channels;
    if (std::all_of(f.begin(), f.end(), [&](std::int64_t s) { return s >= bottom && s <= top; })) {
      v.insert(v.end(), f.begin(), f.end());
    }
  };
  for (std::int64_t k = -128; k <= 127; ++k) {
    const std::int64_t mid2 = (2 * k + 1) * step * channels;  // twice the midpoint's sum
    for (std::int64_t d = -2; d <= 2; ++d) frame_with_sum(mid2 / 2 + d);
  }
  // Full scale, alone and against each other.
  for (const std::int64_t a : {top, bottom, top - step / 2, bottom + 1}) {
    for (int c = 0; c < channels; ++c) v.push_back(a);
    for (int c = 0; c < channels; ++c) v.push_back(c % 2 == 0 ? a : (a == top ? bottom : top));
  }
  std::mt19937_64 gen(static_cast<unsigned>(bits * 10 + channels));
  std::uniform_int_distribution<std::int64_t> any(bottom, top);
  // Enough to run past one read of the format layer (64 KiB), so that a
  // frame is split between two reads.
  for (int i = 0; i < 12000 * channels; ++i) v.push_back(any(gen));
  v.resize(v.size() - v.size() % channels);
  return v;
}

// A WAV of each encoding made with sox from the same edge values (sox writes
// WAVE_FORMAT_EXTENSIBLE itself for more than two channels or more than 16
// bits): integers of fewer bits come from 32-bit ones shifted left, which sox
// converts exactly; floats are the 32-bit values over 2^31.
TEST(WavSource, SoxMadeWavsGiveTheRecipesSamples) {
  NEEDS_SOX();
  for (const SoxEncoding& e : SOX_ENCODINGS) {
    for (const int channels : {1, 2, 3}) {
      SCOPED_TRACE(std::string(e.name) + ", " + std::to_string(channels) + " channels");
      TempDir dir;
      const int integer_bits = e.sox_encoding[0] == 'f' ? 32 : e.bits;
      std::vector<std::int64_t> values = edge_frames(integer_bits, channels);
      for (std::int64_t& s : values) s *= std::int64_t{1} << (32 - integer_bits);
      ASSERT_TRUE(sox_wav(dir, values, channels, e.sox_encoding, e.bits));
      const std::string expected = recipe_samples(dir, "in.wav");
      ASSERT_EQ(expected.size(), values.size() / channels);
      EXPECT_EQ(layer_samples((dir / "in.wav").string()), expected);
    }
  }
}

// Floats sox would never write from integers: beyond full scale, infinite,
// tiny, negative zero, and the midpoints give or take the least step.
TEST(WavSource, FloatsBeyondFullScaleGiveTheRecipesSamples) {
  NEEDS_SOX();
  std::vector<double> v{0.0,  -0.0, 1.0,  -1.0, 1.5,    -1.5,    2.0, -2.0, 1e30, -1e30,
                        1e-30, -1e-30, std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 0.99999, -0.99999};
  for (int k = -130; k <= 130; ++k) {
    const double mid = (k * 256 + 128) / 32768.0;
    for (const double d : {-1e-9, -1e-12, 0.0, 1e-12, 1e-9}) v.push_back(mid + d);
    // The same midpoints as 32-bit values, and fractions of one 32-bit step
    // around them: where rounding a float to 32 bits decides the 8-bit value.
    const double wide_mid = k * 16777216.0 + 8388608.0;
    for (const double d : {-1.5, -1.0, -0.7, -0.5, -0.3, 0.0, 0.3, 0.5, 0.7, 1.0, 1.5}) {
      v.push_back((wide_mid + d) / 2147483648.0);
    }
  }
  for (const int bits : {32, 64}) {
    for (const int channels : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(bits) + "-bit float, " + std::to_string(channels) + " channels");
      std::vector<double> frames = v;
      // Mixed: each value against its neighbours in the list.
      frames.resize(frames.size() - frames.size() % channels);
      TempDir dir;
      write_file(dir / "in.wav",
                 wav({3, static_cast<std::uint16_t>(channels), 8000, static_cast<std::uint16_t>(bits)},
                     float_bytes(frames, bits)));
      const std::string expected = recipe_samples(dir, "in.wav");
      ASSERT_EQ(expected.size(), frames.size() / channels);
      EXPECT_EQ(layer_samples((dir / "in.wav").string()), expected);
    }
  }
}

// Files made by hand for the chunk layouts sox does not write: each must give
// the recipe's samples, and the samples the rule gives (PCM 16-bit mono:
// (s + 128) >> 8, 127 from 32640 up).
TEST(WavSource, ChunkLayoutsGiveTheRecipesSamples) {
  const std::vector<std::int64_t> values{0, 127, 128, -128, -129, 32639, 32640, 32767, -32768,
                                         1000, -1000, 255, 256, 383, 384};
  std::string rule;
  for (const std::int64_t s : values) {
    rule += static_cast<char>(s >= 32640 ? 127 : (s + 128) >> 8);
  }
  const std::string data = pcm_bytes(values, 16);
  const std::string fmt = chunk("fmt ", fmt_body({1, 1, 8000, 16}));
  const std::string odd_list = chunk("LIST", "INFOabc");  // 7 bytes and a pad byte
  const std::string stereo_fmt = chunk("fmt ", fmt_body({1, 2, 8000, 16}));
  // Pairs of the same values as frames, the last one cut short: the mean of
  // two 16-bit samples moved to 32 bits is their sum times 2^15, exactly.
  std::string stereo_rule;
  for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
    const std::int64_t mean = (values[i] + values[i + 1]) * 32768;
    stereo_rule += static_cast<char>(mean > 2147483647 - (1 << 23) ? 127 : (mean + (1 << 23)) >> 24);
  }
  const struct {
    const char* what;
    std::string bytes;
    std::string samples;
  } rows[] = {
      {"fmt, then data", riff(fmt + chunk("data", data)), rule},
      {"an odd-sized LIST with its pad byte before fmt", riff(odd_list + fmt + chunk("data", data)),
       rule},
      {"an odd-sized unknown chunk between fmt and data",
       riff(fmt + chunk("junk", "x") + odd_list + chunk("data", data)), rule},
      {"a fact chunk and a LIST after the data", riff(fmt + chunk("fact", le32_bytes(15)) +
                                                      chunk("data", data) + odd_list),
       rule},
      {"a data size of 0xffffffff: to the end", riff(fmt + chunk_head("data", 0xffffffffu) + data),
       rule},
      {"sox's pipe placeholder size: to the end",
       riff(fmt + chunk_head("data", 0x7ffff000u) + data), rule},
      {"a data size shorter than what follows", riff(fmt + chunk_head("data", 8) + data),
       rule.substr(0, 4)},
      {"an odd data size: the half sample is dropped", riff(fmt + chunk_head("data", 7) + data),
       rule.substr(0, 3)},
      {"a data size of 0", riff(fmt + chunk_head("data", 0) + data), ""},
      {"an 18-byte fmt chunk", riff(chunk("fmt ", fmt_body({1, 1, 8000, 16}) + le16_bytes(0)) +
                                    chunk("data", data)),
       rule},
      {"extensible PCM by hand", riff(chunk("fmt ", extensible_fmt_body({1, 1, 8000, 16})) +
                                      chunk("data", data)),
       rule},
      {"stereo with the last frame cut short", riff(stereo_fmt + chunk("data", data)), stereo_rule},
      {"a RIFF size that is wrong", "RIFF" + le32_bytes(4) + "WAVE" + fmt + chunk("data", data), rule},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    write_file(dir / "in.wav", row.bytes);
    EXPECT_EQ(layer_samples((dir / "in.wav").string()), row.samples);
#ifndef _WIN32
    EXPECT_EQ(recipe_samples(dir, "in.wav"), row.samples);
#endif
  }
}

// sox's own value for a NaN is whatever the machine's conversion of it to an
// integer gives (-128 on x86, 0 on ARM); the command takes it as silence on
// every machine.
TEST(WavSource, NanIsSilenceEverywhere) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int bits : {32, 64}) {
    TempDir dir;
    write_file(dir / "in.wav", wav({3, 2, 8000, static_cast<std::uint16_t>(bits)},
                                   float_bytes({nan, nan, nan, 0.5, 1.0, nan}, bits)));
    EXPECT_EQ(layer_samples((dir / "in.wav").string()), std::string("\x00\x20\x40", 3)) << bits;
  }
}

}  // namespace
