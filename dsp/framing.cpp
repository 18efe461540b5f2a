#include "dsp/framing.h"

#include <cstddef>

#include "dsp/bin_shift.h"
#include "dsp/buffers.h"
#include "dsp/level_and_fade.h"
#include "dsp/sample_format.h"
#include "dsp/sample_io.h"
#include "dsp/vector/cpu_path.h"

namespace {

// The vector packing and unpacking take a full block only.
const VectorStages* full_block_stages(std::size_t count_a, std::size_t count_b) {
  return count_a == POINTS && count_b == POINTS ? vector_stages() : nullptr;
}

// Channel A comes from xfer_buf[0..count_a), channel B from the bytes right
// after it; for a full block both counts are 2048.
void pack(std::size_t count_a, std::size_t count_b) {
  if (const VectorStages* fast = full_block_stages(count_a, count_b)) {
    fast->pack_block();
    return;
  }
  for (std::size_t k = 0; k < count_a; ++k) {
    work_buf[2 * k] = static_cast<float>(static_cast<std::int8_t>(xfer_buf[k]));
  }
  for (std::size_t k = 0; k < count_b; ++k) {
    work_buf[2 * k + 1] = static_cast<float>(static_cast<std::int8_t>(xfer_buf[count_a + k]));
  }
}

void unpack(std::size_t count_a, std::size_t count_b) {
  if (const VectorStages* fast = full_block_stages(count_a, count_b)) {
    fast->unpack_block();
    return;
  }
  for (std::size_t k = 0; k < count_a; ++k) xfer_buf[k] = to_sample(work_buf[2 * k]);
  for (std::size_t k = 0; k < count_b; ++k) {
    xfer_buf[count_a + k] = to_sample(work_buf[2 * k + 1]);
  }
}

void run_stages(std::size_t count_a, std::size_t count_b) {
  pack(count_a, count_b);
  spectral_stage();
  level_and_fade();
  unpack(count_a, count_b);
}

}  // namespace

std::uint8_t to_sample(float value) {
  float scaled = value * OUT_GAIN;
  if (scaled > 127.0f) scaled = 127.0f;
  if (scaled < -127.0f) scaled = -127.0f;
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(scaled));
}

void process_full_block() { run_stages(POINTS, POINTS); }

void process_blocks() {
  for (;;) {
    const std::size_t got = read_samples(xfer_buf.data(), BLOCK_BYTES);
    if (io_failed || got == 0) return;
    if (got < BLOCK_BYTES) {
      // The last piece of the source, shorter than a block, padded with silence.
      work_buf.fill(0.0f);
      run_stages((got + 1) / 2, got / 2);
      write_samples(xfer_buf.data(), got);
      return;
    }
    process_full_block();
    write_samples(xfer_buf.data(), BLOCK_BYTES);
  }
}
