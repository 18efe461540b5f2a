#include "dsp/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/buffers.h"

namespace {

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

TEST(Transform, ZerosStayZeroBothWays) {
  for (const std::int16_t direction : {1, -1}) {
    work_buf.fill(0.0f);
    transform(direction);
    for (const float v : work_buf) EXPECT_EQ(v, 0.0f);
  }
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
    work_buf[2 * t] = static_cast<float>(std::cos(2.0 * std::numbers::pi * 5.0 * t / 2048.0));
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
    EXPECT_NEAR(work_buf[i], 2048.0 * input[i], 0.5) << i;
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
