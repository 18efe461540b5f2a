#include "dsp/level_and_fade.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/buffers.h"
#include "dsp/framing.h"
#include "dsp/vector/cpu_path.h"

namespace {

// Every path this build and processor can run, the scalar one first.
std::vector<CpuPath> runnable_paths() {
  std::vector<CpuPath> paths;
  for (const CpuPath p : ALL_CPU_PATHS) {
    if (cpu_can_run(p)) paths.push_back(p);
  }
  return paths;
}

const char* name(CpuPath p) { return cpu_path_name(p); }

class LevelAndFade : public ::testing::Test {
 protected:
  void SetUp() override { build_fade_table(); }
  void TearDown() override { use_cpu_path(best_cpu_path()); }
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

// A peak below distort * 2^-149 makes peak / distort 0 in float. Such a block
// is left exactly as it is on every path, faded ends included, and comes out
// as silence; it is never divided into NaN and infinities.
TEST_F(LevelAndFade, BlockTooQuietToDivideIsLeftAsItIsOnEveryPath) {
  const float tiny = std::numeric_limits<float>::denorm_min();  // 2^-149
  const struct {
    std::int16_t distort;
    float peak;
  } cases[] = {{2, tiny}, {9, tiny}, {32, 16 * tiny}, {32, -16 * tiny}};
  for (const CpuPath path : runnable_paths()) {
    use_cpu_path(path);
    for (const auto& c : cases) {
      distort = c.distort;
      work_buf.fill(0.0f);
      work_buf[0] = -tiny;
      work_buf[1234] = c.peak;
      work_buf[4095] = tiny;
      const std::array<float, WORK_LEN> before = work_buf;
      level_and_fade();
      EXPECT_EQ(std::memcmp(work_buf.data(), before.data(), sizeof before), 0)
          << name(path) << ", distort " << c.distort << ", peak " << c.peak;
      for (const float v : work_buf) ASSERT_EQ(to_sample(v), 0) << name(path) << ": " << v;
      xfer_buf.fill(0x55);
      path_stages().unpack_block();
      for (const std::uint8_t b : xfer_buf) ASSERT_EQ(b, 0) << name(path);
    }
    // Just loud enough to divide: levelled as usual.
    distort = 1;
    work_buf.fill(0.0f);
    work_buf[1234] = -tiny;
    level_and_fade();
    EXPECT_EQ(work_buf[1234], -1.0f) << name(path);
  }
}

}  // namespace
