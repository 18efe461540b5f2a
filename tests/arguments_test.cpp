#include "app/arguments.h"

#include <gtest/gtest.h>

#include "dsp/buffers.h"

namespace {

TEST(ParseNumber, ReadsLikeTheCommandLineExpects) {
  const struct {
    const char* text;
    std::int16_t value;
  } cases[] = {
      {"9", 9},          {"  +9", 9},       {"\t\n\v\f\r-5", -5}, {"12abc", 12},
      {"off", 0},        {"", 0},           {"-", 0},             {"+-3", 0},
      {" 4 2", 4},       {"65536", 0},      {"65537", 1},         {"70000", 4464},
      {"32768", -32768}, {"-32769", 32767}, {"4294967297", 1},    {"-4294967295", 1},
      {"99999999999", -6145},  // wraps to 0x4876E7FF; low half 0xE7FF
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseSettings, ClampsEachToItsRange) {
  const struct {
    const char* args[4];
    std::int16_t cutoff, resonance, distort, click;
  } cases[] = {
      {{"50", "0", "0", "0"}, 100, 1, 1, 0},
      {{"5000", "100", "99", "2"}, 1000, 64, 32, 2},
      {{"400", "14", "-5", "-1"}, 400, 14, 1, -1},
      {{"400", "14", "65537", "65536"}, 400, 14, 1, 0},
      {{"400", "14", "70000", "off"}, 400, 14, 32, 0},
      {{"  +9", "12abc", "  +9", "1"}, 100, 12, 9, 1},
  };
  for (const auto& c : cases) {
    parse_settings(c.args[0], c.args[1], c.args[2], c.args[3]);
    EXPECT_EQ(cutoff, c.cutoff) << c.args[0];
    EXPECT_EQ(resonance, c.resonance) << c.args[1];
    EXPECT_EQ(distort, c.distort) << c.args[2];
    EXPECT_EQ(click, c.click) << c.args[3];
  }
}

}  // namespace
