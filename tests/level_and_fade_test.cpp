#include "dsp/level_and_fade.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dsp/buffers.h"

namespace {

class LevelAndFade : public ::testing::Test {
 protected:
  void SetUp() override { build_fade_table(); }
};

TEST_F(LevelAndFade, FadeTableIsTheLogisticCurve) {
  const struct {
    std::size_t index;
    double value;
  } cases[] = {{0, 0.999893}, {1, 0.999885},    {127, 0.517850},    {128, 0.5},
               {129, 0.482150}, {198, 0.0066929}, {199, 0.0062343}, {255, 0.00011489}};
  for (const auto& c : cases) EXPECT_NEAR(fade_table[c.index], c.value, 5e-7) << c.index;
  EXPECT_EQ(fade_table[128], 0.5f);
}

TEST_F(LevelAndFade, SingleSpikeBecomesPlusOrMinusDistort) {
  const struct {
    std::int16_t distort;
    float spike;
  } cases[] = {{1, 5.0f}, {9, -2048.0f * 70.0f}, {32, 0.125f}};
  for (const auto& c : cases) {
    distort = c.distort;
    work_buf.fill(0.0f);
    work_buf[1234] = c.spike;
    level_and_fade();
    EXPECT_FLOAT_EQ(work_buf[1234], std::copysign(static_cast<float>(c.distort), c.spike));
    for (std::size_t i = 0; i < WORK_LEN; ++i) {
      if (i != 1234) {
        EXPECT_EQ(work_buf[i], 0.0f) << i;
      }
    }
  }
}

TEST_F(LevelAndFade, FadesOnlyTheTwoHundredValuesAtEachEnd) {
  distort = 1;  // peak 1 and divisor 1: what remains is the fade alone
  work_buf.fill(1.0f);
  level_and_fade();
  EXPECT_EQ(work_buf[0], fade_table[199]);
  EXPECT_EQ(work_buf[199], fade_table[0]);
  EXPECT_EQ(work_buf[4095], fade_table[198]);
  EXPECT_EQ(work_buf[3897], fade_table[0]);
  for (std::size_t j = 0; j < 200; ++j) EXPECT_EQ(work_buf[j], fade_table[199 - j]) << j;
  for (std::size_t j = 1; j < 200; ++j) {
    EXPECT_EQ(work_buf[WORK_LEN - j], fade_table[199 - j]) << j;
  }
  for (std::size_t i = 200; i <= 3896; ++i) EXPECT_EQ(work_buf[i], 1.0f) << i;
}

TEST_F(LevelAndFade, PeakIsTakenBeforeTheFade) {
  distort = 4;
  work_buf.fill(0.0f);
  work_buf[0] = 10.0f;  // the loudest value, but faded almost away
  work_buf[1000] = 5.0f;
  level_and_fade();
  EXPECT_FLOAT_EQ(work_buf[1000], 2.0f);
  EXPECT_FLOAT_EQ(work_buf[0], 4.0f * fade_table[199]);
}

TEST_F(LevelAndFade, SilentBlockStaysZero) {
  distort = 9;
  work_buf.fill(0.0f);
  level_and_fade();
  for (const float v : work_buf) EXPECT_EQ(v, 0.0f);
}

}  // namespace
