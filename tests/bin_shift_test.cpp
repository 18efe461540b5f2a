#include "core/stages/bin_shift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "core/shared/buffers.h"
#include "core/stages/cpu_path.h"

namespace {

// The buffer the stage below works on, with the code path the command would
// take.
alignas(64) WorkBuf work_buf{};
void spectral_stage() { ::spectral_stage(stages_of(best_cpu_path()), work_buf); }
void shift_spectrum() { ::shift_spectrum(work_buf); }

using Wave = std::function<double(double)>;

// The samples of a channel; also the scale the two unscaled transforms leave.
constexpr double N = static_cast<double>(POINTS);

double cycles(double bins, double t) { return 2.0 * std::numbers::pi * bins * t / N; }

void pack_channels(const Wave& a, const Wave& b) {
  for (std::size_t t = 0; t < POINTS; ++t) {
    work_buf[2 * t] = static_cast<float>(a(static_cast<double>(t)));
    work_buf[2 * t + 1] = static_cast<float>(b(static_cast<double>(t)));
  }
}

void expect_channels(const Wave& a, const Wave& b, double tolerance) {
  for (std::size_t t = 0; t < POINTS; ++t) {
    const double time = static_cast<double>(t);
    EXPECT_NEAR(work_buf[2 * t], a(time), tolerance) << "channel A, sample " << t;
    EXPECT_NEAR(work_buf[2 * t + 1], b(time), tolerance) << "channel B, sample " << t;
  }
}

TEST(SpectralStage, BothChannelsRiseByFiveBins) {
  pack_channels([](double t) { return std::cos(cycles(100, t)); },
                [](double t) { return 0.5 * std::sin(cycles(300, t)); });
  spectral_stage();
  expect_channels([](double t) { return N * std::cos(cycles(105, t)); },
                  [](double t) { return N * 0.5 * std::sin(cycles(305, t)); }, 0.05);
}

TEST(SpectralStage, ConstantInChannelAIsRemovedExactly) {
  pack_channels([](double) { return -37.0; }, [](double) { return 0.0; });
  spectral_stage();
  for (const float v : work_buf) EXPECT_EQ(v, 0.0f);
}

TEST(SpectralStage, ConstantInChannelBBecomesRotatingPair) {
  constexpr double c = 3.0;
  pack_channels([](double) { return 0.0; }, [](double) { return c; });
  spectral_stage();
  expect_channels([](double t) { return N * c * std::sin(cycles(5, t)); },
                  [](double t) { return N * c * std::cos(cycles(5, t)); }, 0.05);
}

// Tags every float with its own index, so each value's origin shows.
TEST(ShiftSpectrum, MovesExactlyTheDocumentedRanges) {
  for (std::size_t i = 0; i < WORK_LEN; ++i) work_buf[i] = static_cast<float>(i);
  shift_spectrum();
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(work_buf[i], 0.0f) << i;
  for (std::size_t i = 4087; i < WORK_LEN; ++i) EXPECT_EQ(work_buf[i], 0.0f) << i;
  // The half-rate bin is written from both sides; the downward copy wins.
  EXPECT_EQ(work_buf[POINTS], 2058.0f);
  // The real parts of bins 5 and 2043 are never written and keep their values.
  EXPECT_EQ(work_buf[10], 10.0f);
  EXPECT_EQ(work_buf[4086], 4086.0f);
  for (std::size_t i = 11; i < POINTS; ++i) EXPECT_EQ(work_buf[i], static_cast<float>(i - 10)) << i;
  for (std::size_t i = 2049; i < 4086; ++i) EXPECT_EQ(work_buf[i], static_cast<float>(i + 10)) << i;
}

}  // namespace
