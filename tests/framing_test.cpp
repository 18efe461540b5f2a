#include "core/stages/framing.h"

#include <gtest/gtest.h>

namespace {

TEST(ToSample, AmplifiesTruncatesAndClampsToSymmetricRange) {
  const struct {
    float value;
    int sample;
  } cases[] = {
      {0.4f, 102},      {-0.4f, -102},     {0.0f, 0},         {-0.0f, 0},
      {0.0039f, 0},     {-0.0039f, 0},     {0.49f, 125},      {127.0f / 256.0f, 127},
      {0.5f, 127},      {-0.5f, -127},     {32.0f, 127},      {-32.0f, -127},
      {-127.9f / 256.0f, -127},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::int8_t>(to_sample(c.value)), c.sample) << c.value;
  }
}

TEST(ToSample, NeverGivesMinus128) {
  for (float v = -40.0f; v < 40.0f; v += 0.001f) EXPECT_NE(to_sample(v), 0x80) << v;
}

}  // namespace
