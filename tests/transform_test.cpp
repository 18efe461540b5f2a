#include "core/stages/transform.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "core/shared/buffers.h"
#include "core/shared/twiddles.h"
#include "core/stages/cpu_path.h"

namespace {

// The buffer the transforms below work on, with the code path the command
// would take.
alignas(64) WorkBuf work_buf{};
void transform(std::int16_t direction) {
  ::transform(stages_of(best_cpu_path()), work_buf, direction);
}

using Spectrum = std::vector<std::complex<double>>;

// Plain O(N^2) transform in double with the usual e^(-2*pi*i*t*k/N) kernel.
Spectrum reference_dft(const Spectrum& x) {
  const std::size_t n = x.size();
  Spectrum out(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::complex<double> sum = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
      const double angle = -2.0 * std::numbers::pi * static_cast<double>((t * k) % n) /
                           static_cast<double>(n);
      sum += x[t] * std::polar(1.0, angle);
    }
    out[k] = sum;
  }
  return out;
}

Spectrum work_values() {
  Spectrum v(POINTS);
  for (std::size_t k = 0; k < POINTS; ++k) v[k] = {work_buf[2 * k], work_buf[2 * k + 1]};
  return v;
}

void fill_speechlike(unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> sample(-128, 127);
  for (float& v : work_buf) v = static_cast<float>(sample(gen));
}

// Sine by its Taylor series in long double: no libm involved.
double series_sine(double x) {
  const long double xx = static_cast<long double>(x) * x;
  long double term = x;
  long double sum = x;
  for (int n = 1; n < 30; ++n) {
    term = -term * xx / ((2.0L * n) * (2.0L * n + 1.0L));
    sum += term;
  }
  return static_cast<double>(sum);
}

// The only values of the transform that come from the maths library are the
// two sines of each pass. They must be the correctly rounded ones, and far
// enough from a float rounding boundary that a libm a bit off still gives
// the same seed, or outputs would differ between machines.
TEST(Transform, PassSeedsDoNotDependOnTheMathsLibrary) {
  for (const std::int16_t direction : {1, -1}) {
    for (std::size_t span = 2; span < WORK_LEN; span *= 2) {
      const float theta = static_cast<float>(2.0 * std::numbers::pi /
                                             (static_cast<double>(span) * direction));
      const double half = series_sine(static_cast<double>(theta) / 2.0);
      const double whole = series_sine(static_cast<double>(theta));
      const Rotation r = pass_rotation(span, direction);
      EXPECT_EQ(r.wpr, static_cast<float>(-2.0 * half * half)) << span;
      EXPECT_EQ(r.wpi, static_cast<float>(whole)) << span;
      for (const double off : {-2.0, 2.0}) {
        const double half_off = half + off * std::abs(half) * 0x1p-52;
        const double whole_off = whole + off * std::abs(whole) * 0x1p-52;
        EXPECT_EQ(static_cast<float>(-2.0 * half_off * half_off), r.wpr) << span;
        EXPECT_EQ(static_cast<float>(whole_off), r.wpi) << span;
      }
    }
  }
}

// Twiddle k of the pass of span s is e^(2*pi*i*k/s) (e^(-...) inverse),
// here in double precision apart from the recurrence that builds the table:
// the walk's rounding stays within 4e-6 of it (at most 1.2e-6 is seen, in the
// pass of span 1024). The inverse's wi is the forward one negated, but for
// the first of each pass, whose wi is +0 both ways. The table's exact bits
// are pinned by their FNV-1a sum, as every path and platform reads them.
TEST(Transform, TwiddleTableHoldsThePassRotationsInBothDirections) {
  const TwiddleTable& table = twiddle_table();
  for (const std::int16_t direction : {1, -1}) {
    for (std::size_t span = 2; span < WORK_LEN; span *= 2) {
      for (std::size_t m = 0; m < span; m += 2) {
        const double angle = direction * 2.0 * std::numbers::pi * static_cast<double>(m / 2) /
                             static_cast<double>(span);
        const float wi = directed_wi(table[span - 1 + m], direction);
        EXPECT_NEAR(table[span - 2 + m], std::cos(angle), 4e-6) << "span " << span << ", " << m;
        EXPECT_NEAR(wi, std::sin(angle), 4e-6) << "span " << span << ", " << m;
        if (m > 0) {
          EXPECT_EQ(wi, direction * table[span - 1 + m]);
        }
      }
      EXPECT_FALSE(std::signbit(directed_wi(table[span - 1], direction))) << span;
    }
  }
  std::uint64_t sum = 0xcbf29ce484222325ull;
  for (const float value : table) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int byte = 0; byte < 4; ++byte) {
      sum ^= (bits >> (8 * byte)) & 0xffu;
      sum *= 0x100000001b3ull;
    }
  }
  EXPECT_EQ(sum, 0xfb898771a00fd428ull);
}

TEST(Transform, ImpulseGivesFlatRealSpectrum) {
  work_buf.fill(0.0f);
  work_buf[0] = 1.0f;
  transform(1);
  for (std::size_t k = 0; k < POINTS; ++k) {
    EXPECT_EQ(work_buf[2 * k], 1.0f) << k;
    EXPECT_EQ(work_buf[2 * k + 1], 0.0f) << k;
  }
}

TEST(Transform, CosineAtBinFiveLandsInBinsFiveAndMirror) {
  for (std::size_t t = 0; t < POINTS; ++t) {
    work_buf[2 * t] = static_cast<float>(std::cos(2.0 * std::numbers::pi * 5.0 * t / static_cast<double>(POINTS)));
    work_buf[2 * t + 1] = 0.0f;
  }
  transform(1);
  for (std::size_t k = 0; k < POINTS; ++k) {
    const double expected = (k == 5 || k == 2043) ? 1024.0 : 0.0;
    EXPECT_NEAR(work_buf[2 * k], expected, 1e-2) << k;
    EXPECT_NEAR(work_buf[2 * k + 1], 0.0, 1e-2) << k;
  }
}

TEST(Transform, ForwardThenInverseScalesBy2048) {
  fill_speechlike(7);
  const std::array<float, WORK_LEN> input = work_buf;
  transform(1);
  transform(-1);
  for (std::size_t i = 0; i < WORK_LEN; ++i) {
    EXPECT_NEAR(work_buf[i], static_cast<double>(POINTS) * input[i], 0.5) << i;
  }
}

// The forward direction carries e^(+...): against a reference with the
// opposite sign it agrees only after bin k is exchanged with bin N - k.
TEST(Transform, MatchesDoublePrecisionDftInBothDirections) {
  for (const std::int16_t direction : {1, -1}) {
    fill_speechlike(direction == 1 ? 11 : 12);
    const Spectrum expected = reference_dft(work_values());
    transform(direction);
    const Spectrum got = work_values();
    double error = 0.0;
    double power = 0.0;
    for (std::size_t k = 0; k < POINTS; ++k) {
      const std::size_t ref_bin = direction == 1 ? (POINTS - k) % POINTS : k;
      error += std::norm(got[k] - expected[ref_bin]);
      power += std::norm(expected[ref_bin]);
    }
    const double snr_db = 10.0 * std::log10(power / error);
    EXPECT_GT(snr_db, 110.0) << "direction " << direction;
  }
}

}  // namespace
