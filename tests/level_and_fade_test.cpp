/*
 * Tests the stage that scales a block so its loudest magnitude becomes distort and then fades both
 * ends with a logistic table. A test fills the fixture's block, sets distort and calls
 * level_and_fade, which rewrites the block in place, so the results are read from the same buffer.
 * The path is the one best_cpu_path picks unless use_cpu_path changes it, as the last test does
 * for each runnable path. The table is checked on its own first, so the fade tests can use its
 * entries as expected values.
 */
#include "core/stages/level_and_fade.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/shared/buffers.h"
#include "core/stages/cpu_path.h"
#include "core/stages/framing.h"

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

// GoogleTest builds a new fixture for each test, so a changed distort, block or path doesn't carry
// over into the next test. Within one test they do persist, which is why loops refill the block
// before each run.
class LevelAndFade : public ::testing::Test {
 protected:
  // The leading :: is needed: inside the class the plain name finds this member, which takes no
  // arguments, and hides the free function.
  void level_and_fade() { ::level_and_fade(*stages, work_buf, distort); }
  void use_cpu_path(CpuPath path) { stages = &stages_of(path); }

  alignas(64) WorkBuf work_buf{};
  XferBuf xfer_buf{};
  std::int16_t distort = 1;
  // A pointer rather than a reference, so that use_cpu_path can point it at another path's stages.
  const PathStages* stages = &stages_of(best_cpu_path());
  const FadeTable& fade_table = ::fade_table();
};

TEST_F(LevelAndFade, FadeTableIsTheLogisticCurve) {
  // The values fit 1 / (1 + exp((index - 128) / 14)). For index 198 the exponent is 70 / 14 = 5,
  // which gives 1 / (1 + 148.413) = 0.0066929.
  const struct {
    std::size_t index;
    double value;
  } cases[] = {{0, 0.999893}, {1, 0.999885},    {127, 0.517850},    {128, 0.5},
               {129, 0.482150}, {198, 0.0066929}, {199, 0.0062343}, {255, 0.00011489}};
  for (const auto& c : cases) EXPECT_NEAR(fade_table[c.index], c.value, 5e-7) << c.index;
  // The midpoint must be exact: its exponent is 0, exp(0) is 1, and 1 / (1 + 1) has no rounding
  // error.
  EXPECT_EQ(fade_table[128], 0.5f);
}

// The 200 values the fade reads, exactly: each is the correctly rounded
// float of the curve, at least two million double ulps from the nearest
// float rounding boundary, so a maths library whose exp is a few ulps off
// still gives these floats.
TEST_F(LevelAndFade, FadeTableHoldsTheExactValuesTheFadeReads) {
  // Hexadecimal literals state each float's bits with no decimal rounding. If FADE_SPAN grew, the
  // missing entries would be 0 and fail against the curve, which stays above 0; if it shrank, the
  // surplus values would not compile.
  const float exact[FADE_SPAN] = {
    0x1.fff1fap-1f, 0x1.fff0fp-1f, 0x1.ffefd4p-1f, 0x1.ffeea2p-1f,
    0x1.ffed58p-1f, 0x1.ffebf6p-1f, 0x1.ffea7ap-1f, 0x1.ffe8e2p-1f,
    0x1.ffe72cp-1f, 0x1.ffe556p-1f, 0x1.ffe35cp-1f, 0x1.ffe13ep-1f,
    0x1.ffdef8p-1f, 0x1.ffdc86p-1f, 0x1.ffd9e6p-1f, 0x1.ffd712p-1f,
    0x1.ffd40cp-1f, 0x1.ffd0cap-1f, 0x1.ffcd4cp-1f, 0x1.ffc98cp-1f,
    0x1.ffc584p-1f, 0x1.ffc13p-1f, 0x1.ffbc8ap-1f, 0x1.ffb78cp-1f,
    0x1.ffb23p-1f, 0x1.ffac6ep-1f, 0x1.ffa63ep-1f, 0x1.ff9f9ap-1f,
    0x1.ff9878p-1f, 0x1.ff90dp-1f, 0x1.ff8896p-1f, 0x1.ff7fcp-1f,
    0x1.ff7644p-1f, 0x1.ff6c14p-1f, 0x1.ff6124p-1f, 0x1.ff5566p-1f,
    0x1.ff48c8p-1f, 0x1.ff3b3cp-1f, 0x1.ff2cb2p-1f, 0x1.ff1d12p-1f,
    0x1.ff0c4ep-1f, 0x1.fefa4cp-1f, 0x1.fee6f6p-1f, 0x1.fed232p-1f,
    0x1.febbe8p-1f, 0x1.fea3fap-1f, 0x1.fe8a48p-1f, 0x1.fe6eb2p-1f,
    0x1.fe5114p-1f, 0x1.fe314ap-1f, 0x1.fe0f28p-1f, 0x1.fdea84p-1f,
    0x1.fdc332p-1f, 0x1.fd98fap-1f, 0x1.fd6bacp-1f, 0x1.fd3b0cp-1f,
    0x1.fd06dcp-1f, 0x1.fccedap-1f, 0x1.fc92c2p-1f, 0x1.fc5244p-1f,
    0x1.fc0d14p-1f, 0x1.fbc2dap-1f, 0x1.fb7338p-1f, 0x1.fb1dccp-1f,
    0x1.fac22ep-1f, 0x1.fa5fecp-1f, 0x1.f9f68ep-1f, 0x1.f98592p-1f,
    0x1.f90c72p-1f, 0x1.f88a9ap-1f, 0x1.f7ff7p-1f, 0x1.f76a4ep-1f,
    0x1.f6ca82p-1f, 0x1.f61f54p-1f, 0x1.f567fap-1f, 0x1.f4a3ap-1f,
    0x1.f3d16ap-1f, 0x1.f2f066p-1f, 0x1.f1ff9ap-1f, 0x1.f0fdfcp-1f,
    0x1.efea74p-1f, 0x1.eec3dap-1f, 0x1.ed88f2p-1f, 0x1.ec3878p-1f,
    0x1.ead112p-1f, 0x1.e95156p-1f, 0x1.e7b7ccp-1f, 0x1.e602e6p-1f,
    0x1.e4310ep-1f, 0x1.e24094p-1f, 0x1.e02fc2p-1f, 0x1.ddfccep-1f,
    0x1.dba5e2p-1f, 0x1.d9291ep-1f, 0x1.d68494p-1f, 0x1.d3b65p-1f,
    0x1.d0bc58p-1f, 0x1.cd94b2p-1f, 0x1.ca3d5ep-1f, 0x1.c6b464p-1f,
    0x1.c2f7d6p-1f, 0x1.bf05dp-1f, 0x1.badc82p-1f, 0x1.b67a32p-1f,
    0x1.b1dd46p-1f, 0x1.ad044ap-1f, 0x1.a7edfp-1f, 0x1.a2992p-1f,
    0x1.9d04fcp-1f, 0x1.9730e6p-1f, 0x1.911c8cp-1f, 0x1.8ac7e6p-1f,
    0x1.84334ap-1f, 0x1.7d5f68p-1f, 0x1.764d5p-1f, 0x1.6efe7ep-1f,
    0x1.6774dap-1f, 0x1.5fb2b8p-1f, 0x1.57badap-1f, 0x1.4f9076p-1f,
    0x1.47372ap-1f, 0x1.3eb2fep-1f, 0x1.36085ap-1f, 0x1.2d3c08p-1f,
    0x1.24531cp-1f, 0x1.1b52f8p-1f, 0x1.124132p-1f, 0x1.092394p-1f,
    0x1p-1f, 0x1.edb8d8p-2f, 0x1.db7d9ap-2f, 0x1.c95a1p-2f,
    0x1.b759c6p-2f, 0x1.a587fp-2f, 0x1.93ef4ap-2f, 0x1.829a06p-2f,
    0x1.7191acp-2f, 0x1.60df14p-2f, 0x1.508a4cp-2f, 0x1.409a92p-2f,
    0x1.31164cp-2f, 0x1.220304p-2f, 0x1.136562p-2f, 0x1.054132p-2f,
    0x1.ef32d4p-3f, 0x1.d4e064p-3f, 0x1.bb8dd2p-3f, 0x1.a33c68p-3f,
    0x1.8bec14p-3f, 0x1.759b84p-3f, 0x1.604844p-3f, 0x1.4beedap-3f,
    0x1.388ae4p-3f, 0x1.261738p-3f, 0x1.148dfap-3f, 0x1.03e8cp-3f,
    0x1.e84152p-4f, 0x1.ca5ce2p-4f, 0x1.ae1518p-4f, 0x1.935a76p-4f,
    0x1.7a1d3ap-4f, 0x1.624d8p-4f, 0x1.4bdb62p-4f, 0x1.36b712p-4f,
    0x1.22d0eap-4f, 0x1.10198ep-4f, 0x1.fd03dep-5f, 0x1.dbf6bap-5f,
    0x1.bcef2cp-5f, 0x1.9fd194p-5f, 0x1.848344p-5f, 0x1.6aea92p-5f,
    0x1.52eed6p-5f, 0x1.3c7872p-5f, 0x1.2770d2p-5f, 0x1.13c26ap-5f,
    0x1.0158b6p-5f, 0x1.e04068p-6f, 0x1.c00cbcp-6f, 0x1.a1f34cp-6f,
    0x1.85d2d6p-6f, 0x1.6b8be8p-6f, 0x1.5300dp-6f, 0x1.3c1588p-6f,
    0x1.26afa2p-6f, 0x1.12b63cp-6f, 0x1.0011e8p-6f, 0x1.dd5946p-7f,
    0x1.bce37p-7f, 0x1.9e9b6ap-7f, 0x1.825cbcp-7f, 0x1.680528p-7f,
    0x1.4f7496p-7f, 0x1.388cf6p-7f, 0x1.23321cp-7f, 0x1.0f49a8p-7f,
    0x1.f975d4p-8f, 0x1.d6dd98p-8f, 0x1.b69f68p-8f, 0x1.9892e2p-8f,
  };
  for (std::size_t i = 0; i < FADE_SPAN; ++i) EXPECT_EQ(fade_table[i], exact[i]) << i;
}

// The divisor is peak / distort, so a lone spike ends at distort with its own sign. For spike
// 0.125 and distort 32 the divisor is 0.00390625, and 0.125 / 0.00390625 is 32. Index 1234 lies
// outside both faded ends, so only the levelling acts on it.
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
    // Compared within a few ulps because the divisor can be rounded, as in 143360 / 9.
    EXPECT_FLOAT_EQ(work_buf[1234], std::copysign(static_cast<float>(c.distort), c.spike));
    for (std::size_t i = 0; i < WORK_LEN; ++i) {
      if (i != 1234) {
        EXPECT_EQ(work_buf[i], 0.0f) << i;
      }
    }
  }
}

// The ends are not symmetric. The front fades 200 values, index 0 by entry 199 up to index 199 by
// entry 0. The back fades 199, index 3897 by entry 0 up to the last by entry 198, so index 3896
// must keep its 1.
TEST_F(LevelAndFade, FadesOnlyTheTwoHundredValuesAtEachEnd) {
  distort = 1;  // peak 1 and divisor 1: what remains is the fade alone
  work_buf.fill(1.0f);
  level_and_fade();
  EXPECT_EQ(work_buf[0], fade_table[199]);
  EXPECT_EQ(work_buf[199], fade_table[0]);
  EXPECT_EQ(work_buf[WORK_LEN - 1], fade_table[198]);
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
  // The divisor is 10 / 4 = 2.5, so 5 becomes 2. Were the peak taken after the fade, 10 would have
  // shrunk to about 0.06, 5 would be the peak, and this value would come out as 4.
  EXPECT_FLOAT_EQ(work_buf[1000], 2.0f);
  EXPECT_FLOAT_EQ(work_buf[0], 4.0f * fade_table[199]);
}

// A peak of at most distort * 2^-150 makes peak / distort 0 in float. Such a block
// is left exactly as it is on every path, faded ends included, and comes out
// as silence; it is never divided into NaN and infinities.
TEST_F(LevelAndFade, BlockTooQuietToDivideIsLeftAsItIsOnEveryPath) {
  const float tiny = std::numeric_limits<float>::denorm_min();  // 2^-149
  // Each peak divided by its distort is at most 2^-150, half the smallest float. The exact half,
  // as in 2^-149 / 2 or 2^-145 / 32, is a tie that rounds to the even neighbour, 0.
  const struct {
    std::int16_t distort;
    float peak;
  } cases[] = {{2, tiny}, {9, tiny}, {32, 16 * tiny}, {32, -16 * tiny}};
  for (const CpuPath path : runnable_paths()) {
    use_cpu_path(path);
    for (const auto& c : cases) {
      distort = c.distort;
      work_buf.fill(0.0f);
      // Non-zero values at both ends reveal a fade that ran anyway: multiplied by entries below
      // 0.007 they would round to zero.
      work_buf[0] = -tiny;
      work_buf[1234] = c.peak;
      work_buf[WORK_LEN - 1] = tiny;
      const std::array<float, WORK_LEN> before = work_buf;
      level_and_fade();
      // Comparing bytes also tells 0 from -0, which == treats as equal.
      EXPECT_EQ(std::memcmp(work_buf.data(), before.data(), sizeof before), 0)
          << name(path) << ", distort " << c.distort << ", peak " << c.peak;
      for (const float v : work_buf) ASSERT_EQ(to_sample(v), 0) << name(path) << ": " << v;
      // A non-zero filler, so that a byte unpack_block fails to write is not mistaken for silence.
      xfer_buf.fill(0x55);
      stages->unpack_block(work_buf, xfer_buf.data());
      for (const std::uint8_t b : xfer_buf) ASSERT_EQ(b, 0) << name(path);
    }
    // Just loud enough to divide: levelled as usual.
    distort = 1;
    work_buf.fill(0.0f);
    // With distort 1 the divisor is 2^-149 itself, the smallest float above 0, so the division
    // goes ahead and gives exactly -1.
    work_buf[1234] = -tiny;
    level_and_fade();
    EXPECT_EQ(work_buf[1234], -1.0f) << name(path);
  }
}

}  // namespace
