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
#include <vector>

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

// Known draws, worked out apart from the code with the generator's own rule
// (state = state * 22695477 + 1 modulo 2^32, draw = (state >> 16) & 32767),
// each written as the byte draw % 255, held for two samples. The leading
// burst takes draws 1 to 750 and the trailing one continues with 751.
TEST_F(ClickBurst, BurstsHoldTheKnownDrawsEachForTwoSamples) {
  const struct {
    std::size_t burst;  // 0 leading, 1 trailing
    std::size_t first_draw;
    std::vector<int> draws;
  } cases[] = {
      {0, 1, {346, 130, 10982, 1090, 11656, 7117}},
      // Every byte but 0xff can be drawn, 0x80 (-128) too.
      {0, 255, {14918}},
      {1, 751, {30312, 15997, 2463, 26522, 4282, 1972}},
  };
  click = -1;
  const std::string bursts[] = {burst(), burst()};
  for (const auto& c : cases) {
    for (std::size_t d = 0; d < c.draws.size(); ++d) {
      const std::size_t at = 2 * (c.first_draw + d - 1 - c.burst * BURST_BYTES / 2);
      const auto expected = static_cast<unsigned char>(c.draws[d] % 255);
      EXPECT_EQ(static_cast<unsigned char>(bursts[c.burst][at]), expected) << "byte " << at;
      EXPECT_EQ(static_cast<unsigned char>(bursts[c.burst][at + 1]), expected) << "byte " << at + 1;
    }
  }
  for (const std::string& b : bursts) {
    for (std::size_t i = 0; i < BURST_BYTES; i += 2) ASSERT_EQ(b[i], b[i + 1]) << i;
    EXPECT_EQ(b.find('\xff'), std::string::npos);
  }
  EXPECT_EQ(bursts[0].find('\x80'), 508u) << "draw 255 is the first to give -128";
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
