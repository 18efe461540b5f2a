// Every vector path against the plain scalar code: the same inputs must give
// the same floats and bytes, bit for bit, on every path this processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/run_engine.h"
#include "core/shared/buffers.h"
#include "core/stages/cpu_path.h"
#include "core/stages/framing.h"
#include "core/stages/level_and_fade.h"
#include "core/stages/transform.h"
#include "files.h"

#ifdef __aarch64__
#include <sys/auxv.h>
#endif

namespace fs = std::filesystem;

// How GoogleTest shows a path in a test's name and messages.
void PrintTo(CpuPath path, std::ostream* out) { *out << cpu_path_name(path); }

namespace {

using Floats = std::array<float, WORK_LEN>;
using Bytes = std::array<std::uint8_t, BLOCK_BYTES>;

// The command's own engine: a path forced on it is the one both the stages
// below and an in-process run of the command take.
Engine& engine = run_engine();
WorkBuf& work_buf = engine.work_buf;
XferBuf& xfer_buf = engine.xfer_buf;
const PathStages& stages() { return engine.stages(); }
void use_cpu_path(CpuPath path) { engine.use_cpu_path(path); }

std::string name(CpuPath p) { return cpu_path_name(p); }

// Forces `path` and checks that its own table, which names the path its code
// was built for, is the one the stages now run.
void force(CpuPath path) {
  use_cpu_path(path);
  ASSERT_EQ(engine.cpu_path(), path);
  ASSERT_EQ(stages().path, path) << name(path) << " runs another path's stages";
}

// Runs `stage` on the scalar path and on `path` from the same work_buf and
// xfer_buf, and expects the same bits in both buffers afterwards.
template <typename Stage>
void expect_same_as_scalar(CpuPath path, Stage stage, const std::string& what) {
  const Floats work_in = work_buf;
  const Bytes xfer_in = xfer_buf;
  force(CpuPath::scalar);
  stage();
  const Floats work_scalar = work_buf;
  const Bytes xfer_scalar = xfer_buf;
  work_buf = work_in;
  xfer_buf = xfer_in;
  force(path);
  stage();
  use_cpu_path(best_cpu_path());
  EXPECT_EQ(std::memcmp(work_buf.data(), work_scalar.data(), sizeof work_buf), 0)
      << what << " on " << name(path);
  EXPECT_EQ(xfer_buf, xfer_scalar) << what << " on " << name(path);
}

void run_level_and_fade() { level_and_fade(stages(), work_buf, engine.settings.distort); }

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

// What a path needs, for the reason a test of it skips.
std::string needs(CpuPath p) {
  switch (p) {
    case CpuPath::sse2:
      return "the SSE2 path, which x86-64 builds have";
    case CpuPath::avx2:
      return "AVX2, or a system that saves the YMM registers";
    case CpuPath::avx512:
      return "AVX512F, or a system that saves the ZMM registers";
    case CpuPath::neon:
      return "the NEON path, which little-endian ARM64 builds have";
    default:
      return name(p);
  }
}

// Each vector path against the scalar one; a path this build or machine
// cannot run skips and says why.
class CpuPaths : public ::testing::TestWithParam<CpuPath> {
 protected:
  void SetUp() override {
    if (!cpu_can_run(path)) GTEST_SKIP() << "this build or machine lacks " << needs(path);
  }
  void TearDown() override { use_cpu_path(best_cpu_path()); }
  const CpuPath path = GetParam();
};

TEST_P(CpuPaths, TransformIsBitIdenticalInBothDirections) {
  for (const std::int16_t direction : {1, -1}) {
    const std::string what = "transform(" + std::to_string(direction) + ")";
    for (unsigned seed = 0; seed < 40; ++seed) {
      fill_work(seed);
      expect_same_as_scalar(path, [=] { transform(stages(), work_buf, direction); },
                            what + " seed " + std::to_string(seed));
    }
    // Only zeros keep the sign of a zero twiddle's products to the end.
    for (const float zero : {0.0f, -0.0f}) {
      work_buf.fill(zero);
      expect_same_as_scalar(path, [=] { transform(stages(), work_buf, direction); },
                            what + " of " + (std::signbit(zero) ? "-0" : "+0"));
    }
  }
}

TEST_P(CpuPaths, LevelAndFadeIsBitIdentical) {
  for (unsigned seed = 0; seed < 24; ++seed) {
    for (const std::int16_t level : {1, 9, 32}) {
      engine.settings.distort = level;
      fill_work(seed);
      // Put the peak in a faded end now and then: it is taken before the fade.
      if (seed % 3 == 0) work_buf[seed % 200] = 1e7f;
      expect_same_as_scalar(path, run_level_and_fade, "level_and_fade seed " + std::to_string(seed));
    }
  }
  work_buf.fill(0.0f);
  expect_same_as_scalar(path, run_level_and_fade, "level_and_fade of silence");
  // A NaN is never larger than the peak so far, on every path: NaNs in the
  // middle and in the last 64 values, where a vector scan's running maxima
  // end, leave the peak of the others.
  fill_work(5);
  work_buf[777] = std::numeric_limits<float>::quiet_NaN();
  std::fill(work_buf.end() - 64, work_buf.end(), std::numeric_limits<float>::quiet_NaN());
  expect_same_as_scalar(path, run_level_and_fade, "level_and_fade with NaNs");
}

// The conversion at its edges: truncation toward zero on both sides, the
// clamp at +-127 (never -128), signed zeros, values far beyond the clamp.
TEST_P(CpuPaths, UnpackMatchesToSampleAtTheEdges) {
  const float edges[] = {0.0f,          -0.0f,         0.4f,          -0.4f,
                         127.0f / 256,  -127.0f / 256, 127.9f / 256,  -127.9f / 256,
                         128.0f / 256,  -128.0f / 256, 0.999f / 256,  -0.999f / 256,
                         1.0f / 256,    -1.0f / 256,   32.0f,         -32.0f,
                         1e30f,         -1e30f,        1e-40f,        -1e-40f};
  for (std::size_t i = 0; i < WORK_LEN; ++i) {
    const float edge = edges[i % std::size(edges)];
    work_buf[i] = (i / std::size(edges)) % 2 == 0 ? edge : std::nextafter(edge, 0.0f);
  }
  force(path);
  stages().unpack_block(work_buf, xfer_buf.data());
  for (std::size_t k = 0; k < POINTS; ++k) {
    ASSERT_EQ(xfer_buf[k], to_sample(work_buf[2 * k])) << "value " << work_buf[2 * k];
    ASSERT_EQ(xfer_buf[POINTS + k], to_sample(work_buf[2 * k + 1]))
        << "value " << work_buf[2 * k + 1];
  }
}

TEST_P(CpuPaths, PackReadsEveryByteAsASignedSample) {
  for (std::size_t i = 0; i < BLOCK_BYTES; ++i) xfer_buf[i] = static_cast<std::uint8_t>(i * 7);
  work_buf.fill(0.5f);
  force(path);
  stages().pack_block(xfer_buf.data(), work_buf);
  for (std::size_t k = 0; k < POINTS; ++k) {
    ASSERT_EQ(work_buf[2 * k], static_cast<float>(static_cast<std::int8_t>(xfer_buf[k]))) << k;
    ASSERT_EQ(work_buf[2 * k + 1],
              static_cast<float>(static_cast<std::int8_t>(xfer_buf[POINTS + k])))
        << k;
  }
}

// The whole block as the command runs it, on speech-like bytes and on bytes
// that drive the clamp.
TEST_P(CpuPaths, WholeBlockGivesTheSameBytesAndFloats) {
  for (unsigned seed = 0; seed < 16; ++seed) {
    engine.settings.distort = static_cast<std::int16_t>(1 + seed * 2);
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : xfer_buf) b = static_cast<std::uint8_t>(seed % 4 == 0 ? 0 : byte(gen));
    expect_same_as_scalar(path, [] { engine.process_block(xfer_buf.data(), xfer_buf.data()); },
                          "process_full_block seed " + std::to_string(seed));
  }
}

// The command over a source of full blocks and a final piece, with the path
// forced; the final piece takes the plain loops for packing, whatever path the
// block stages run, so every length class of it must agree with the scalar run.
std::string command_output(CpuPath path, const fs::path& source, const fs::path& dest) {
  force(path);
  const std::string source_arg = source.string();
  const std::string dest_arg = dest.string();
  const char* argv[] = {"vornik", source_arg.c_str(), dest_arg.c_str(), "400", "14", "9", "0"};
  const int status = run_command(7, argv);
  use_cpu_path(best_cpu_path());
  EXPECT_EQ(status, 0);
  return read_file(dest);
}

TEST_P(CpuPaths, FinalPieceOfEveryLengthMatchesTheScalarRun) {
  TempDir dir;
  // Channel B of the final piece is 1..1023 values, exactly 1024, and
  // 1025..2047; channel A is one longer or the same.
  const std::size_t tails[] = {1, 2, 3, 1000, 2046, 2047, 2048, 2049, 2050, 3001, 4094, 4095};
  for (const std::size_t blocks : {1u, 2u}) {
    for (const std::size_t tail : tails) {
      const std::size_t length = blocks * BLOCK_BYTES + tail;
      write_file(dir / "in.raw", noise(length, static_cast<unsigned>(length)));
      const std::string scalar = command_output(CpuPath::scalar, dir / "in.raw", dir / "a.raw");
      const std::string fast = command_output(path, dir / "in.raw", dir / "b.raw");
      ASSERT_EQ(scalar.size(), length + 2 * BURST_BYTES);
      EXPECT_EQ(fast, scalar) << name(path) << ", " << blocks << " blocks and " << tail
                              << " bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(VectorPaths, CpuPaths,
                         ::testing::Values(CpuPath::sse2, CpuPath::avx2, CpuPath::avx512,
                                           CpuPath::neon),
                         [](const ::testing::TestParamInfo<CpuPath>& info) {
                           return name(info.param);
                         });

// Forcing a path makes the stages run that path's own table, and forcing
// the scalar path the plain loops.
TEST(CpuPathChoice, EachForcedPathRunsItsOwnStages) {
  for (const CpuPath path : ALL_CPU_PATHS) {
    if (!cpu_can_run(path)) continue;
    force(path);
    use_cpu_path(best_cpu_path());
  }
  EXPECT_EQ(stages().path, best_cpu_path());
}

#if defined(__x86_64__) && !defined(VORNIK_SCALAR)
// What the kernel reports of the processor, read apart from the detection the
// command uses: the first "flags" line of /proc/cpuinfo.
std::string cpuinfo_flags() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("flags", 0) == 0) return line.substr(line.find(':') + 1) + " ";
  }
  return "";
}

TEST(CpuPathChoice, TheFastestPathTheProcessorHasIsChosen) {
  const std::string flags = cpuinfo_flags();
  if (flags.empty()) GTEST_SKIP() << "no flags line in /proc/cpuinfo to compare the choice with";
  // The kernel lists a unit only where it also saves its registers.
  const bool has_avx2 = flags.find(" avx2 ") != std::string::npos;
  const bool has_avx512f = flags.find(" avx512f ") != std::string::npos;
  std::cout << "/proc/cpuinfo " << (has_avx2 ? "lists" : "does not list") << " avx2 and "
            << (has_avx512f ? "lists" : "does not list") << " avx512f\n";
  EXPECT_TRUE(cpu_can_run(CpuPath::sse2)) << "every x86-64 processor has SSE2";
  EXPECT_EQ(cpu_can_run(CpuPath::avx2), has_avx2);
  EXPECT_EQ(cpu_can_run(CpuPath::avx512), has_avx512f);
  EXPECT_FALSE(cpu_can_run(CpuPath::neon));
  EXPECT_EQ(best_cpu_path(),
            has_avx512f ? CpuPath::avx512 : has_avx2 ? CpuPath::avx2 : CpuPath::sse2);
  EXPECT_EQ(engine.cpu_path(), best_cpu_path());
}
#elif defined(__aarch64__) && defined(__AARCH64EL__) && !defined(VORNIK_SCALAR)
// Advanced SIMD (NEON) is part of ARM64, and the kernel lists it in AT_HWCAP.
TEST(CpuPathChoice, TheFastestPathTheProcessorHasIsChosen) {
  const bool has_asimd = (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0;
  std::cout << "AT_HWCAP " << (has_asimd ? "lists" : "does not list") << " asimd\n";
  EXPECT_TRUE(has_asimd);
  EXPECT_TRUE(cpu_can_run(CpuPath::neon));
  EXPECT_FALSE(cpu_can_run(CpuPath::sse2));
  EXPECT_FALSE(cpu_can_run(CpuPath::avx2));
  EXPECT_FALSE(cpu_can_run(CpuPath::avx512));
  EXPECT_EQ(best_cpu_path(), CpuPath::neon);
  EXPECT_EQ(engine.cpu_path(), CpuPath::neon);
}
#endif

}  // namespace
