// Many-channel WAVs mixed down to one channel against sox's own mix: the
// recipe
//   sox -D SRC -t raw -e signed-integer -b 8 -c 1 -
// and the format layer must give the same bytes for 4 to 16 channels, where
// the mean of a frame can fall exactly half way between two 32-bit values
// (an even count) or never can (an odd one), where sox's mix of scaled
// terms takes such a tie one way or the other (a count that is no power of
// two: 6, 10, 12), and where a frame of 24-bit
// samples does not divide a read, so that a read ends inside a sample.
// WavSource covers 1 to 3 channels.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "process.h"
#include "wav_files.h"
#include "wav_layer.h"

namespace {

// 32-bit frames of `channels` samples whose sum is `channels` times the
// midpoint between two 8-bit values, give or take up to `channels`: their
// means are the midpoint and the values either side of it, exactly half way
// between two 32-bit values among them when the count is even. Then noise,
// more than one read of the format layer (64 KiB) holds.
std::vector<std::int64_t> tie_frames(int channels) {
  std::vector<std::int64_t> v;
  for (std::int64_t k = -128; k <= 127; ++k) {
    const std::int64_t mid = (2 * k + 1) * (std::int64_t{1} << 23);
    for (std::int64_t d = -channels; d <= channels; ++d) {
      for (int c = 0; c < channels; ++c) v.push_back(mid + (c == 0 ? d : 0));
    }
  }
  std::mt19937_64 gen(static_cast<unsigned>(channels));
  std::uniform_int_distribution<std::int64_t> any(INT32_MIN, INT32_MAX);
  for (int i = 0; i < 6000 * channels; ++i) v.push_back(any(gen));
  return v;
}

// The two sample strings agree; else how many samples differ and where the
// first does, rather than tens of thousands of bytes.
void expect_same_samples(const std::string& got, const std::string& expected) {
  ASSERT_EQ(got.size(), expected.size());
  std::size_t differ = 0;
  std::size_t first = 0;
  for (std::size_t i = got.size(); i-- > 0;) {
    if (got[i] != expected[i]) {
      ++differ;
      first = i;
    }
  }
  EXPECT_EQ(differ, 0u) << "first at sample " << first << ": "
                        << static_cast<int>(static_cast<signed char>(got[first])) << ", not "
                        << static_cast<int>(static_cast<signed char>(expected[first]));
}

// sox makes each encoding from the 32-bit values (rounding them to fewer
// bits its own way, which the recipe then reads back): WAVE_FORMAT_EXTENSIBLE
// for every one of these channel counts.
TEST(WavMixing, FourToSixteenChannelsGiveTheRecipesSamples) {
  NEEDS_SOX();
  for (const SoxEncoding& e : SOX_ENCODINGS) {
    for (const int channels : {4, 5, 6, 7, 8, 10, 12, 16}) {
      SCOPED_TRACE(std::string(e.name) + ", " + std::to_string(channels) + " channels");
      TempDir dir;
      const std::vector<std::int64_t> values = tie_frames(channels);
      ASSERT_TRUE(sox_wav(dir, values, channels, e.sox_encoding, e.bits));
      const std::string expected = recipe_samples(dir, "in.wav");
      ASSERT_EQ(expected.size(), values.size() / channels);
      expect_same_samples(layer_samples((dir / "in.wav").string()), expected);
    }
  }
}

// 24-bit frames of 6, 7 and 8 channels (18, 21 and 24 bytes): the 4096
// samples the command asks for at a time are more than one read of 64 KiB,
// which then ends one byte into a sample; the sample and its frame go on in
// the next read. Made by hand, so that the file is exactly these samples.
TEST(WavMixing, SampleSplitBetweenReadsIsReadWhole) {
  NEEDS_SOX();
  for (const int channels : {6, 7, 8}) {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    std::vector<std::int64_t> values = tie_frames(channels);
    for (std::int64_t& s : values) s /= 256;  // to 24 bits
    TempDir dir;
    write_file(dir / "in.wav", wav({1, static_cast<std::uint16_t>(channels), 8000, 24},
                                   pcm_bytes(values, 24)));
    const std::string expected = recipe_samples(dir, "in.wav");
    ASSERT_GT(expected.size() * channels * 3, 65536u) << "not more than one read long";
    expect_same_samples(layer_samples((dir / "in.wav").string()), expected);
  }
}

}  // namespace
