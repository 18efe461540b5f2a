#include "dsp/click_burst.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <array>
#include <string>

#include "dsp/buffers.h"
#include "dsp/sample_io.h"

namespace {

int make_pipe(std::array<int, 2>& fds) {
#ifdef _WIN32
  return _pipe(fds.data(), 2 * BURST_BYTES, _O_BINARY);
#else
  return pipe(fds.data());
#endif
}

// Sends the bursts into a pipe and reads them back.
class ClickBurst : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(make_pipe(fds_), 0);
    dest_fd = fds_[1];
    reset_sample_io();
    rand_state = 1;
    xfer_buf.fill(0);
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string burst() {
    write_burst();
    flush_dest();
    std::string bytes(BURST_BYTES, '\0');
    EXPECT_EQ(read(fds_[0], bytes.data(), bytes.size()), static_cast<ssize_t>(BURST_BYTES));
    return bytes;
  }
  std::array<int, 2> fds_{};
};

TEST_F(ClickBurst, FirstDrawsAreTheKnownSequence) {
  EXPECT_EQ(next_random(), 346);
  EXPECT_EQ(next_random(), 130);
}

TEST_F(ClickBurst, NoiseValuesAreHeldForTwoSamples) {
  click = 1;
  const std::string first = burst();
  const unsigned char expected[] = {91, 91, 130, 130, 17, 17, 70, 70, 181, 181, 232, 232};
  for (std::size_t i = 0; i < sizeof expected; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(first[i]), expected[i]) << i;
  }
  for (std::size_t i = 0; i < BURST_BYTES; i += 2) EXPECT_EQ(first[i], first[i + 1]) << i;
}

// Known values, worked out apart from the code with the generator's own rule
// (state = state * 22695477 + 1 modulo 2^32, value = (state >> 16) & 32767,
// byte = value % 255). The second burst starts with draw 751 of the run;
// draws 751 to 756 are 30312, 15997, 2463, 26522, 4282 and 1972.
TEST_F(ClickBurst, TrailingBurstContinuesTheSequenceAndNeverHoldsFF) {
  click = -1;
  const std::string first = burst();
  const std::string second = burst();
  EXPECT_NE(first, second);
  const unsigned char expected[] = {222, 222, 187, 187, 168, 168, 2, 2, 202, 202, 187, 187};
  for (std::size_t i = 0; i < sizeof expected; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(second[i]), expected[i]) << i;
  }
  EXPECT_EQ((first + second).find('\xff'), std::string::npos);
}

// Every byte but 0xff can be drawn, 0x80 (-128) too: draw 255 is 14918,
// which gives 128 at bytes 508 and 509 of the first burst.
TEST_F(ClickBurst, BurstCanHoldMinus128) {
  click = 1;
  const std::string first = burst();
  EXPECT_EQ(first.find('\x80'), 508u);
  EXPECT_EQ(static_cast<unsigned char>(first[509]), 0x80);
}

TEST_F(ClickBurst, ClickOffWritesTheBufferAsItIs) {
  click = 0;
  EXPECT_EQ(burst(), std::string(BURST_BYTES, '\0'));
  for (std::size_t i = 0; i < BURST_BYTES; ++i) xfer_buf[i] = static_cast<std::uint8_t>(i * 7);
  const std::string again = burst();
  for (std::size_t i = 0; i < BURST_BYTES; ++i) {
    EXPECT_EQ(static_cast<std::uint8_t>(again[i]), static_cast<std::uint8_t>(i * 7)) << i;
  }
  EXPECT_EQ(rand_state, 1u);
}

}  // namespace
