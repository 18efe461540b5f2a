// The command as a user runs it: the real binary on real files and pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

std::string processed_part(const std::string& output) {
  return output.substr(BURST_BYTES, output.size() - 2 * BURST_BYTES);
}

class Command : public ::testing::Test {
 protected:
  // Runs source -> dest with the given settings and returns the status.
  int run(const fs::path& source, const fs::path& dest,
          const std::string& settings = "400 14 9 1") {
    std::vector<std::string> args{source.string(), dest.string()};
    std::istringstream words(settings);
    for (std::string w; words >> w;) args.push_back(w);
    return run_vornik(args).status;
  }

  // Processes these bytes from a file and returns the destination's bytes.
  std::string process(const std::string& bytes, const std::string& settings = "400 14 9 1") {
    write_file(dir / "in.raw", bytes);
    EXPECT_EQ(run(dir / "in.raw", dir / "out.raw", settings), 0);
    return read_file(dir / "out.raw");
  }

  TempDir dir;
};

TEST_F(Command, DestinationIsSourcePlusTwoSegmentsForAnyLength) {
  for (const std::size_t length : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 3u * 4096u + 1234u}) {
    const std::string out = process(noise(length, static_cast<unsigned>(length)));
    ASSERT_EQ(out.size(), length + 2 * BURST_BYTES) << length;
    EXPECT_EQ(processed_part(out).find('\x80'), std::string::npos) << length;
    EXPECT_EQ(out.substr(0, 4), std::string("\x5b\x5b\x82\x82")) << length;
    EXPECT_NE(out.substr(0, BURST_BYTES), out.substr(out.size() - BURST_BYTES)) << length;
  }
}

// The r trailing bytes are a block cut short: channel A is their first
// ceil(r/2) bytes, channel B the rest, each padded with silence. So they come
// out as the same bytes of a full block built from the two halves padded.
TEST_F(Command, FinalPassIsAZeroPaddedBlockCutShort) {
  for (const std::size_t r : {1u, 2u, 1499u, 3000u, 4095u}) {
    const std::size_t count_a = (r + 1) / 2;
    const std::string tail = noise(r, static_cast<unsigned>(r));
    std::string padded(BLOCK_BYTES, '\0');
    std::copy(tail.begin(), tail.begin() + count_a, padded.begin());
    std::copy(tail.begin() + count_a, tail.end(), padded.begin() + BLOCK_BYTES / 2);

    const std::string short_out = processed_part(process(tail));
    const std::string full_out = processed_part(process(padded));
    ASSERT_EQ(short_out.size(), r);
    EXPECT_EQ(short_out.substr(0, count_a), full_out.substr(0, count_a)) << r;
    EXPECT_EQ(short_out.substr(count_a), full_out.substr(BLOCK_BYTES / 2, r - count_a)) << r;
  }
}

TEST_F(Command, TrailingSegmentWithClickOffRepeatsWhatTheLastPassLeft) {
  const std::string source = noise(BLOCK_BYTES + 100, 5);
  const std::string out = process(source, "400 14 9 0");
  ASSERT_EQ(out.size(), source.size() + 2 * BURST_BYTES);
  EXPECT_EQ(out.substr(0, BURST_BYTES), std::string(BURST_BYTES, '\0'));
  const std::string block = out.substr(BURST_BYTES, BLOCK_BYTES);
  const std::string last_pass = out.substr(BURST_BYTES + BLOCK_BYTES, 100);
  const std::string trailing = out.substr(out.size() - BURST_BYTES);
  EXPECT_EQ(trailing.substr(0, 100), last_pass);
  EXPECT_EQ(trailing.substr(100), block.substr(100, BURST_BYTES - 100));
}

TEST_F(Command, SilenceAndConstantFirstHalfComeOutSilent) {
  std::string constant_a(BLOCK_BYTES, '\0');
  std::fill(constant_a.begin(), constant_a.begin() + BLOCK_BYTES / 2, '\x2a');
  for (const std::string& block : {std::string(BLOCK_BYTES, '\0'), constant_a}) {
    EXPECT_EQ(processed_part(process(block, "400 14 32 1")), std::string(BLOCK_BYTES, '\0'));
  }
}

// A constant second half comes out as a sine in the first half and a cosine
// in the second, five cycles per half-block: this shows where each channel
// lands and that both keep time order.
TEST_F(Command, ChannelsKeepTheirHalvesAndTimeOrder) {
  std::string block(BLOCK_BYTES, '\0');
  std::fill(block.begin() + BLOCK_BYTES / 2, block.end(), '\x10');
  const std::string out = processed_part(process(block, "400 14 1 0"));
  const auto a = [&](std::size_t t) { return static_cast<int>(static_cast<signed char>(out[t])); };
  const auto b = [&](std::size_t t) { return a(BLOCK_BYTES / 2 + t); };
  EXPECT_EQ(a(102), 127);   // sin at a quarter of the first cycle
  EXPECT_EQ(a(307), -127);  // three quarters
  EXPECT_EQ(a(1024), 0);    // crossing at 2.5 cycles
  EXPECT_EQ(b(205), -127);  // cos at half a cycle
  EXPECT_EQ(b(410), 127);   // a full cycle
}

TEST_F(Command, CutoffAndResonanceDoNotChangeTheOutput) {
  const std::string source = noise(3 * BLOCK_BYTES + 7, 9);
  EXPECT_EQ(process(source, "100 1 9 1"), process(source, "1000 64 9 1"));
}

TEST_F(Command, LongerOldDestinationIsTruncated) {
  write_file(dir / "in.raw", noise(BLOCK_BYTES, 1));
  write_file(dir / "out.raw", std::string(10 * BLOCK_BYTES, 'x'));
  ASSERT_EQ(run(dir / "in.raw", dir / "out.raw"), 0);
  EXPECT_EQ(fs::file_size(dir / "out.raw"), BLOCK_BYTES + 2 * BURST_BYTES);
}

TEST_F(Command, NewDestinationGetsModeOfUmask) {
  SKIP_ON_WINDOWS("no umask and no POSIX file modes");
  write_file(dir / "in.raw", noise(10, 1));
  const Outcome outcome =
      run_shell("umask 027 && \"$VORNIK\" '" + (dir / "in.raw").string() + "' '" +
                (dir / "out.raw").string() + "' 400 14 9 1");
  ASSERT_EQ(outcome.status, 0);
  EXPECT_EQ(fs::status(dir / "out.raw").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
