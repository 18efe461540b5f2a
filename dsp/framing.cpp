#include "dsp/framing.h"

#include <cstddef>

#include "dsp/buffers.h"
#include "dsp/cpu_path.h"
#include "dsp/framing_paths.h"
#include "dsp/level_and_fade.h"
#include "dsp/sample_io.h"
#include "dsp/bin_shift.h"

namespace {

// Channel A comes from xfer_buf[0..count_a), channel B from the bytes right
// after it; for a full block both counts are 2048.
void pack(std::size_t count_a, std::size_t count_b) {
  for (std::size_t k = 0; k < count_a; ++k) {
    work_buf[2 * k] = static_cast<float>(static_cast<std::int8_t>(xfer_buf[k]));
  }
  for (std::size_t k = 0; k < count_b; ++k) {
    work_buf[2 * k + 1] = static_cast<float>(static_cast<std::int8_t>(xfer_buf[count_a + k]));
  }
}

void unpack(std::size_t count_a, std::size_t count_b) {
  for (std::size_t k = 0; k < count_a; ++k) xfer_buf[k] = to_sample(work_buf[2 * k]);
  for (std::size_t k = 0; k < count_b; ++k) {
    xfer_buf[count_a + k] = to_sample(work_buf[2 * k + 1]);
  }
}

// The last piece of the source, shorter than a block.
void run_final_pass(std::size_t count_a, std::size_t count_b) {
  work_buf.fill(0.0f);
  pack(count_a, count_b);
  spectral_stage();
  level_and_fade();
  unpack(count_a, count_b);
  write_dest(xfer_buf.data(), count_a + count_b);
}

}  // namespace

std::uint8_t to_sample(float value) {
  float scaled = value * OUT_GAIN;
  if (scaled > 127.0f) scaled = 127.0f;
  if (scaled < -127.0f) scaled = -127.0f;
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(scaled));
}

void process_full_block() {
#ifdef VORNIK_X86_PATHS
  if (cpu_path() != CpuPath::scalar) {
    pack_block_sse2();
    spectral_stage();
    level_and_fade();
    unpack_block_sse2();
    return;
  }
#endif
  pack(POINTS, POINTS);
  spectral_stage();
  level_and_fade();
  unpack(POINTS, POINTS);
}

void process_blocks() {
  for (;;) {
    const std::size_t got = read_source(xfer_buf.data(), BLOCK_BYTES);
    if (io_failed) return;
    if (got < BLOCK_BYTES) {
      if (got > 0) run_final_pass((got + 1) / 2, got / 2);
      return;
    }
    process_full_block();
    write_dest(xfer_buf.data(), BLOCK_BYTES);
  }
}
