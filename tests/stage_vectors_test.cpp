// Each stage pinned by its own known output: one fixed block through the
// forward transform, the shift and the inverse with level and fade, on every
// path this processor runs, so a failure names the stage that moved even
// where the output bytes stay the same. The values were taken from the
// stages as they were before the transform read its twiddles from a table,
// and no change may move them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine/engine.h"
#include "core/shared/buffers.h"
#include "core/stages/bin_shift.h"
#include "core/stages/cpu_path.h"
#include "core/stages/framing.h"
#include "core/stages/level_and_fade.h"
#include "core/stages/transform.h"

namespace {

// The engine whose buffer and code path the stages below run on.
Engine engine;
WorkBuf& work_buf = engine.work_buf;
XferBuf& xfer_buf = engine.xfer_buf;

void transform(std::int16_t direction) { ::transform(engine.stages(), work_buf, direction); }
void spectral_stage() { ::spectral_stage(engine.stages(), work_buf); }
void level_and_fade() { ::level_and_fade(engine.stages(), work_buf, engine.settings.distort); }

// A block of tones and hash-like noise, from integers alone: the same floats
// on every machine.
void fill_fixed_block() {
  for (std::size_t k = 0; k < WORK_LEN; ++k) {
    const std::uint32_t x = static_cast<std::uint32_t>(k) * 2654435761u;
    const int tone = static_cast<int>((k * 37) % 64) - 32;
    const int noise = static_cast<int>((x >> 25) & 63u) - 32;
    work_buf[k] = static_cast<float>(tone + noise);
  }
}

// FNV-1a over the bits of all 4096 floats, lowest byte first.
std::uint64_t bits_hash() {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const float v : work_buf) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (bits >> (8 * byte)) & 0xffu;
      hash *= 0x100000001b3ull;
    }
  }
  return hash;
}

struct Known {
  std::size_t index;
  float value;
};

// The values at the edges of every range a stage treats apart, and a few
// between, compared bit for bit; the hash covers the rest.
void expect_stage(const std::string& what, const std::vector<Known>& known, std::uint64_t hash) {
  for (const Known& k : known) {
    std::uint32_t got;
    std::uint32_t want;
    std::memcpy(&got, &work_buf[k.index], sizeof got);
    std::memcpy(&want, &k.value, sizeof want);
    EXPECT_EQ(got, want) << what << ", index " << k.index << ": " << std::hexfloat
                         << work_buf[k.index] << " for " << k.value;
  }
  char hex[19];
  std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(bits_hash()));
  EXPECT_EQ(bits_hash(), hash) << what << ": the floats' hash is " << hex;
}

const std::vector<Known> AFTER_FORWARD = {
      {0, -0x1.74ep+11f},
      {1, -0x1.124p+10f},
      {2, 0x1.72c6b8p+4f},
      {9, -0x1.57fb58p+4f},
      {10, 0x1.050542p+7f},
      {11, -0x1.f97754p+5f},
      {19, 0x1.03775cp+5f},
      {20, -0x1.ae16ap+5f},
      {21, 0x1.2dae3p+4f},
      {198, -0x1.fcb04ap+5f},
      {199, 0x1.dea13cp+6f},
      {200, -0x1.978d4p+5f},
      {201, 0x1.adf6d4p+6f},
      {1234, -0x1.855bb4p+6f},
      {2037, 0x1.a75646p+7f},
      {2038, -0x1.10380ep+7f},
      {2047, -0x1.421b18p+7f},
      {2048, -0x1.d74p+10f},
      {2049, -0x1.1bap+11f},
      {2058, 0x1.bbe16ap+5f},
      {3000, -0x1.95b4dp+5f},
      {3895, 0x1.658a5p+7f},
      {3896, -0x1.dd35b8p+6f},
      {3897, -0x1.48d15p+4f},
      {4075, 0x1.01b1c8p+6f},
      {4076, -0x1.a9b9dcp+3f},
      {4085, -0x1.12cad2p+9f},
      {4086, 0x1.8f99b8p+5f},
      {4087, -0x1.00e034p+7f},
      {4094, 0x1.db71e8p+4f},
      {4095, -0x1.8b21e2p+5f}};

const std::vector<Known> AFTER_SHIFT = {
      {0, 0x0p+0f},
      {1, 0x0p+0f},
      {2, 0x0p+0f},
      {9, 0x0p+0f},
      {10, 0x1.050542p+7f},
      {11, -0x1.124p+10f},
      {19, -0x1.57fb58p+4f},
      {20, 0x1.050542p+7f},
      {21, -0x1.f97754p+5f},
      {198, 0x1.eb6f98p+4f},
      {199, 0x1.58f51p+3f},
      {200, 0x1.c51c26p+7f},
      {201, -0x1.fdada8p+7f},
      {1234, -0x1.70c28p+6f},
      {2037, 0x1.e33efp+2f},
      {2038, -0x1.ad90b2p+4f},
      {2047, 0x1.a75646p+7f},
      {2048, 0x1.bbe16ap+5f},
      {2049, -0x1.166096p+6f},
      {2058, -0x1.0fc1f6p+9f},
      {3000, -0x1.3bbef8p+6f},
      {3895, -0x1.523b5cp+6f},
      {3896, -0x1.8f065cp+7f},
      {3897, 0x1.1cf486p+5f},
      {4075, -0x1.12cad2p+9f},
      {4076, 0x1.8f99b8p+5f},
      {4085, -0x1.8b21e2p+5f},
      {4086, 0x1.8f99b8p+5f},
      {4087, 0x0p+0f},
      {4094, 0x0p+0f},
      {4095, 0x0p+0f}};

// After the inverse transform and level_and_fade with distort 9.
const std::vector<Known> AFTER_LEVEL = {
      {0, -0x1.4da052p-5f},
      {1, -0x1.c6af7cp-8f},
      {2, -0x1.0c6036p-6f},
      {9, -0x1.a531c6p-5f},
      {10, 0x1.022ab8p-6f},
      {11, -0x1.642f54p-8f},
      {19, 0x1.495e8cp-4f},
      {20, 0x1.c38336p-5f},
      {21, 0x1.a85416p-8f},
      {198, 0x1.fd03d8p+0f},
      {199, -0x1.1fc0aap+2f},
      {200, -0x1.e63392p-3f},
      {201, 0x1.f26f1p+1f},
      {1234, 0x1.e89e98p+0f},
      {2037, -0x1.b4d25ap+1f},
      {2038, 0x1.25414ep+2f},
      {2047, 0x1.376994p+1f},
      {2048, 0x1.acd0fep+1f},
      {2049, -0x1.e764a2p+0f},
      {2058, -0x1.016a06p+2f},
      {3000, 0x1.8b2712p+0f},
      {3895, -0x1.072a36p+3f},
      {3896, -0x1.0d4508p-2f},
      {3897, 0x1.2fcc68p+2f},
      {4075, 0x1.4cec4p-3f},
      {4076, -0x1.d31d7ap-5f},
      {4085, -0x1.014294p-10f},
      {4086, -0x1.3c8c84p-6f},
      {4087, 0x1.6675p-5f},
      {4094, 0x1.01c6bep-6f},
      {4095, 0x1.b5b384p-9f}};

class StageVectors : public ::testing::Test {
 protected:
  void TearDown() override { engine.use_cpu_path(best_cpu_path()); }
};

TEST_F(StageVectors, FixedBlockGivesTheKnownFloatsAfterEveryStage) {
  for (const CpuPath path : ALL_CPU_PATHS) {
    if (!cpu_can_run(path)) continue;
    engine.use_cpu_path(path);
    const std::string on = std::string(" on ") + cpu_path_name(path);
    engine.settings.distort = 9;
    fill_fixed_block();
    transform(1);
    expect_stage("forward transform" + on, AFTER_FORWARD, 0xfd28170db1a1e71aull);
    shift_spectrum(work_buf);
    expect_stage("shift" + on, AFTER_SHIFT, 0x4beaaf6034388cfdull);
    transform(-1);
    level_and_fade();
    expect_stage("inverse transform, level and fade" + on, AFTER_LEVEL, 0xfcdff51c5885f46eull);
  }
}

// Silence stays silence through every stage, on every path: no stage makes
// anything of nothing, and levelling never divides it into NaN.
TEST_F(StageVectors, SilenceStaysSilentThroughEveryStage) {
  const struct {
    const char* stage;
    void (*run)();
  } stages[] = {
      {"transform(+1)", [] { transform(1); }},
      {"transform(-1)", [] { transform(-1); }},
      {"spectral_stage", spectral_stage},
      {"level_and_fade", level_and_fade},
  };
  for (const CpuPath path : ALL_CPU_PATHS) {
    if (!cpu_can_run(path)) continue;
    engine.use_cpu_path(path);
    engine.settings.distort = 9;
    for (const auto& s : stages) {
      work_buf.fill(0.0f);
      s.run();
      for (std::size_t i = 0; i < WORK_LEN; ++i) {
        ASSERT_EQ(work_buf[i], 0.0f) << s.stage << " on " << cpu_path_name(path) << ", index " << i;
      }
    }
    xfer_buf.fill(0);
    engine.process_block(xfer_buf.data(), xfer_buf.data());
    for (std::size_t i = 0; i < BLOCK_BYTES; ++i) {
      ASSERT_EQ(xfer_buf[i], 0) << "a silent block on " << cpu_path_name(path) << ", byte " << i;
    }
  }
}

}  // namespace
