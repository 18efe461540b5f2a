#include "core/stages/click_burst.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/shared/buffers.h"

namespace {

// Makes the bursts in a buffer of its own and takes them out one at a time.
class ClickBurst : public ::testing::Test {
 protected:
  std::string burst() {
    make_burst(xfer_buf, click, rand_state);
    return std::string(xfer_buf.begin(), xfer_buf.begin() + BURST_BYTES);
  }
  XferBuf xfer_buf{};
  std::int16_t click = 0;
  std::uint32_t rand_state = FIRST_RAND_STATE;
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
