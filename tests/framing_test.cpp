#include "core/stages/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "core/engine/engine.h"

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

// A whole run in memory, step by step as a front end takes it, with the
// source handed out at most `chunk` bytes a read, as a pipe hands it out.
struct MemoryEnds {
  std::string source;
  std::size_t chunk;
  std::size_t next = 0;
  std::string dest;
};
MemoryEnds* ends_now = nullptr;

std::ptrdiff_t give_source(std::uint8_t* to, std::size_t count, int&) {
  MemoryEnds& e = *ends_now;
  const std::size_t n = std::min({count, e.chunk, e.source.size() - e.next});
  std::copy_n(e.source.data() + e.next, n, to);
  e.next += n;
  return static_cast<std::ptrdiff_t>(n);
}

std::ptrdiff_t take_dest(const std::uint8_t* from, std::size_t count, int&) {
  ends_now->dest.append(reinterpret_cast<const char*>(from), count);
  return static_cast<std::ptrdiff_t>(count);
}

std::string run_in_memory(const std::string& source, std::size_t chunk, bool wav,
                          const Settings& settings) {
  MemoryEnds ends{source, chunk, 0, {}};
  ends_now = &ends;
  const auto engine = std::make_unique<Engine>();
  engine->start_run({give_source, take_dest, nullptr});
  EXPECT_FALSE(engine->source.read_source_format().read_failed);
  engine->use_settings(settings);
  const std::uint64_t length = source.size();
  engine->dest.begin_destination_format(wav, &length);
  engine->process_source();
  int error = 0;
  engine->dest.finish_destination_format(false, error);
  EXPECT_FALSE(engine->io.io_failed());
  ends_now = nullptr;
  return ends.dest;
}

// Blocks of loud noise and blocks quiet enough for a gate of -30 dBFS, in
// turn.
std::string loud_and_quiet_blocks(std::size_t length) {
  std::string s(length, '\0');
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < length; ++i) {
    state = state * 1103515245u + 12345u;
    const int range = (i / BLOCK_BYTES) % 3 == 1 ? 5 : 201;
    s[i] = static_cast<char>(static_cast<int>((state >> 16) % range) - range / 2);
  }
  return s;
}

// Full blocks of a raw source are read and made in the I/O buffers where
// they lie whole there, a WAV destination's always pass through xfer_buf:
// both must give the same samples, and so must a source handed out in pieces
// that leave blocks across the read buffer's refills. With click off the
// closing segment repeats what the last pass left in xfer_buf, which shows
// a full block's output that never came back to it (a source of whole
// blocks) or a final piece shorter than the segment without the last
// block's output behind it.
TEST(BlocksInPlace, GiveWhatBlocksThroughXferBufGive) {
  const std::size_t lengths[] = {3 * BLOCK_BYTES, 3 * BLOCK_BYTES + 700, 3 * BLOCK_BYTES + 2000,
                                 17 * BLOCK_BYTES + 5, 33 * BLOCK_BYTES};
  const std::size_t chunks[] = {10000, 3000};
  for (const std::size_t length : lengths) {
    const std::string source = loud_and_quiet_blocks(length);
    for (const bool click : {false, true}) {
      for (const bool gate : {false, true}) {
        Settings settings;
        settings.click = click;
        settings.gate = gate;
        settings.gate_db = -30;
        const std::string where = std::to_string(length) + " bytes, click " +
                                  std::to_string(click) + ", gate " + std::to_string(gate);
        const std::string raw = run_in_memory(source, SIZE_MAX, false, settings);
        ASSERT_EQ(raw.size(), length + 2 * BURST_BYTES) << where;
        if (gate) {
          EXPECT_EQ(raw.substr(BURST_BYTES + BLOCK_BYTES, BLOCK_BYTES),
                    std::string(BLOCK_BYTES, '\0'))
              << where << ": the quiet block is silenced";
        }
        const std::string wav = run_in_memory(source, SIZE_MAX, true, settings);
        ASSERT_GE(wav.size(), 44 + raw.size()) << where;
        std::string unsigned_raw = raw;
        for (char& c : unsigned_raw) c = static_cast<char>(c ^ 0x80);
        EXPECT_TRUE(wav.compare(44, raw.size(), unsigned_raw) == 0) << where;
        for (const std::size_t chunk : chunks) {
          EXPECT_TRUE(run_in_memory(source, chunk, false, settings) == raw)
              << where << ", read " << chunk << " bytes at a time";
        }
      }
    }
  }
}

}  // namespace
