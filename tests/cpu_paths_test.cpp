// Every vector path against the plain scalar code: the same inputs must give
// the same floats and bytes, bit for bit, on every path this processor runs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dsp/buffers.h"
#include "dsp/cpu_path.h"
#include "dsp/framing.h"
#include "dsp/level_and_fade.h"
#include "dsp/spectral_shift.h"
#include "dsp/transform.h"

namespace {

using Floats = std::array<float, WORK_LEN>;
using Bytes = std::array<std::uint8_t, BLOCK_BYTES>;

std::vector<CpuPath> vector_paths() {
  std::vector<CpuPath> paths;
  for (const CpuPath p : {CpuPath::sse2, CpuPath::avx2}) {
    if (cpu_can_run(p)) paths.push_back(p);
  }
  return paths;
}

std::string name(CpuPath p) { return p == CpuPath::avx2 ? "avx2" : "sse2"; }

// Runs `stage` on the scalar path and on `path` from the same work_buf and
// xfer_buf, and expects the same bits in both buffers afterwards.
template <typename Stage>
void expect_same_as_scalar(CpuPath path, Stage stage, const std::string& what) {
  const Floats work_in = work_buf;
  const Bytes xfer_in = xfer_buf;
  use_cpu_path(CpuPath::scalar);
  stage();
  const Floats work_scalar = work_buf;
  const Bytes xfer_scalar = xfer_buf;
  work_buf = work_in;
  xfer_buf = xfer_in;
  use_cpu_path(path);
  stage();
  use_cpu_path(best_cpu_path());
  EXPECT_EQ(std::memcmp(work_buf.data(), work_scalar.data(), sizeof work_buf), 0)
      << what << " on " << name(path);
  EXPECT_EQ(xfer_buf, xfer_scalar) << what << " on " << name(path);
}

// Values of every kind the stages meet: 8-bit samples, spectra thousands
// strong, levelled values near the clamp, tiny values, signed zeros.
void fill_work(unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float scale[] = {128.0f, 300000.0f, 1e-3f, 40.0f};
  const float s = scale[seed % 4];
  for (float& v : work_buf) {
    switch (kind(gen)) {
      case 0:
        v = std::round(unit(gen) * 127.0f);
        break;
      case 1:
        v = unit(gen) * s;
        break;
      case 2:
        v = (seed % 2 == 0) ? -0.0f : 0.0f;
        break;
      default:
        v = unit(gen) * s * 1e-6f;
    }
  }
}

class CpuPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    build_fade_table();
    if (vector_paths().empty()) GTEST_SKIP() << "this build or processor has no vector path";
  }
  void TearDown() override { use_cpu_path(best_cpu_path()); }
};

TEST_F(CpuPaths, TransformIsBitIdenticalInBothDirections) {
  for (const CpuPath path : vector_paths()) {
    for (unsigned seed = 0; seed < 40; ++seed) {
      for (const std::int16_t direction : {1, -1}) {
        fill_work(seed);
        expect_same_as_scalar(path, [=] { transform(direction); },
                              "transform(" + std::to_string(direction) + ") seed " +
                                  std::to_string(seed));
      }
    }
  }
}

}  // namespace
