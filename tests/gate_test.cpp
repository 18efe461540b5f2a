// The gate's rule in process: the peak a level in dBFS lets through, and
// which blocks count as quieter than a peak.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/stages/gate.h"

namespace {

// Every level against the plain formula, ceil(128 * 10^(db / 20)): in
// double it is exact enough here, since apart from 0 dB no level of the
// range lands within 1e-6 of a whole peak (checked too), so the integer
// rule and the formula must agree everywhere.
TEST(Gate, EveryLevelLetsThroughThePeakItsDecibelsGive) {
  for (int db = GATE_LOWEST_DB; db <= GATE_HIGHEST_DB; ++db) {
    const double exact = 128.0 * std::pow(10.0, db / 20.0);
    if (db != 0) {
      ASSERT_GT(std::fabs(exact - std::round(exact)), 1e-6) << db;
    }
    const double expected = std::max(1.0, std::ceil(exact));
    EXPECT_EQ(gate_peak_for_db(db), static_cast<int>(expected)) << db << " dB";
  }
}

struct QuietRow {
  std::vector<int> samples;
  int peak;
  bool quieter;
};

TEST(Gate, QuieterMeansEveryMagnitudeBelowThePeak) {
  const std::vector<QuietRow> rows = {
      {{0, 0, 0}, 1, true},        {{0, 1, 0}, 1, false},     {{0, -1, 0}, 1, false},
      {{1, -1, 1}, 2, true},       {{1, -2, 1}, 2, false},    {{2, 0}, 2, false},
      {{127, -127}, 128, true},    {{-128}, 128, false},      {{127, -128, 0}, 128, false},
      {{-64, 64}, 65, true},       {{-65}, 65, false},        {{}, 1, true},
  };
  for (const QuietRow& row : rows) {
    std::vector<std::uint8_t> bytes;
    for (const int s : row.samples) bytes.push_back(static_cast<std::uint8_t>(s));
    EXPECT_EQ(quieter_than(bytes.data(), bytes.size(), static_cast<std::uint8_t>(row.peak)),
              row.quieter)
        << row.samples.size() << " samples, peak " << row.peak;
  }
  // Every byte value against every peak, against the plain rule.
  for (int peak = 1; peak <= 128; ++peak) {
    for (int s = -128; s <= 127; ++s) {
      const auto byte = static_cast<std::uint8_t>(s);
      ASSERT_EQ(quieter_than(&byte, 1, static_cast<std::uint8_t>(peak)), std::abs(s) < peak)
          << s << " against " << peak;
    }
  }
}

}  // namespace
