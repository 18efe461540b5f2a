/*
 * Checks how setting texts from the command line become 16-bit numbers, in three steps that build
 * on each other: the bare conversion, the four settings as they end up in the run engine, and a
 * single setting read together with its warning. Each test walks a table of texts and expected
 * results, and since the checks are EXPECT ones, a bad row does not hide the rows after it.
 */
#include "app/arguments.h"

#include <gtest/gtest.h>

#include "app/run_engine.h"
#include "core/shared/buffers.h"

namespace {

// Leading white space and one sign are accepted, then digits up to the first other character; with
// no digit there, as in "+-3", the result is 0. Larger numbers keep their low 16 bits, read as
// signed: 70000 - 65536 = 4464, and 32768 becomes -32768.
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

// The wrap to 16 bits comes before the clamp: distort "65537" wraps to 1 and stays 1, where
// clamping first would give 32. Click has no narrower range, so 2 and -1 come through unchanged.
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
    // parse_settings is called for its effect: the values are read back from the engine's
    // settings.
    const RunSettings& in_force = run_engine().settings;
    EXPECT_EQ(in_force.cutoff, c.cutoff) << c.args[0];
    EXPECT_EQ(in_force.resonance, c.resonance) << c.args[1];
    EXPECT_EQ(in_force.distort, c.distort) << c.args[2];
    EXPECT_EQ(in_force.click, c.click) << c.args[3];
  }
}

// The exact line for each kind of setting text, and none for a plain number
// in range: what the command uses is always the last number of the line.
TEST(ReadSetting, SaysWhatItUsesWhenTheTextIsNotThePlainValue) {
  // With true as the last field, a warning adds (on) or (off) to the value. Click's limits are
  // those of the 16-bit type, so no value can be out of its range.
  const SettingRule distort_rule{"distort", 1, 32, false};
  const SettingRule click_rule{"click", INT16_MIN, INT16_MAX, true};
  const struct {
    const char* text;
    // Refers to one of the two rules above, which must therefore outlive the table.
    const SettingRule& rule;
    std::int16_t value;
    // Clauses add up: 99999 wraps to 99999 - 131072 = -31073, which is then below 1, so the line
    // reports both and ends with 1.
    const char* warning;
  } cases[] = {
      {"9", distort_rule, 9, ""},
      {"+9", distort_rule, 9, ""},
      {"32", distort_rule, 32, ""},
      {"-32768", click_rule, -32768, ""},
      {"2", click_rule, 2, ""},
      {"99", distort_rule, 32, "distort 99 is above 32; using 32"},
      {"-5", distort_rule, 1, "distort -5 is below 1; using 1"},
      {"on", click_rule, 0, "click \"on\" is not a number; reading it as 0 (off)"},
      {"nine", distort_rule, 1,
       "distort \"nine\" is not a number; reading it as 0, which is below 1; using 1"},
      {"", distort_rule, 1,
       "distort \"\" is not a number; reading it as 0, which is below 1; using 1"},
      {"12abc", distort_rule, 12, "distort \"12abc\" is not a plain number; reading it as 12"},
      {"0x20", click_rule, 0, "click \"0x20\" is not a plain number; reading it as 0 (off)"},
      {"  +9", distort_rule, 9, "distort \"  +9\" is not a plain number; reading it as 9"},
      {"9 ", distort_rule, 9, "distort \"9 \" is not a plain number; reading it as 9"},
      {"99999", distort_rule, 1,
       "distort 99999 does not fit in 16 bits; reading it as -31073, which is below 1; using 1"},
      {"70000", distort_rule, 32,
       "distort 70000 does not fit in 16 bits; reading it as 4464, which is above 32; using 32"},
      {"65537", distort_rule, 1, "distort 65537 does not fit in 16 bits; reading it as 1"},
      {"65536", click_rule, 0, "click 65536 does not fit in 16 bits; reading it as 0 (off)"},
      {"-32769", click_rule, 32767,
       "click -32769 does not fit in 16 bits; reading it as 32767 (on)"},
      {"99999999999999999999", click_rule, -1,
       "click 99999999999999999999 does not fit in 16 bits; reading it as -1 (on)"},
      {"4\n2", distort_rule, 4, "distort \"4\\x0a2\" is not a plain number; reading it as 4"},
  };
  for (const auto& c : cases) {
    const SettingReading reading = read_setting(c.text, c.rule);
    EXPECT_EQ(reading.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(reading.warning, c.warning) << '"' << c.text << '"';
  }
}

}  // namespace
