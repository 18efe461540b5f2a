#include "core/stages/framing.h"

#include <algorithm>
#include <cstddef>

#include "core/formats/dest_format.h"
#include "core/formats/source_format.h"
#include "core/io/sample_io.h"
#include "core/shared/buffers.h"
#include "core/stages/bin_shift.h"
#include "core/stages/cpu_path.h"
#include "core/stages/gate.h"
#include "core/stages/level_and_fade.h"
#include "core/stages/scalar_stages.h"

namespace {

// Channel A comes from xfer_buf[0..count_a), channel B from the bytes right
// after it; for a full block both counts are 2048.
void pack_channels(std::size_t count_a, std::size_t count_b) {
  for (std::size_t k = 0; k < count_a; ++k) {
    work_buf[2 * k] = static_cast<float>(static_cast<std::int8_t>(xfer_buf[k]));
  }
  for (std::size_t k = 0; k < count_b; ++k) {
    work_buf[2 * k + 1] = static_cast<float>(static_cast<std::int8_t>(xfer_buf[count_a + k]));
  }
}

void unpack_channels(std::size_t count_a, std::size_t count_b) {
  for (std::size_t k = 0; k < count_a; ++k) xfer_buf[k] = to_sample(work_buf[2 * k]);
  for (std::size_t k = 0; k < count_b; ++k) {
    xfer_buf[count_a + k] = to_sample(work_buf[2 * k + 1]);
  }
}

// The final piece packs and unpacks with the plain loops; a full block with
// those of the path that runs.
void run_stages(std::size_t count_a, std::size_t count_b) {
  const bool full = count_a == POINTS && count_b == POINTS;
  if (full) {
    path_stages().pack_block();
  } else {
    pack_channels(count_a, count_b);
  }
  spectral_stage();
  level_and_fade();
  if (full) {
    path_stages().unpack_block();
  } else {
    unpack_channels(count_a, count_b);
  }
}

// With the gate on, a block quieter than it comes out as `count` zero
// samples, without passing through the stages.
bool silenced_by_gate(std::size_t count) {
  if (gate_peak == 0 || !quieter_than(xfer_buf.data(), count, gate_peak)) return false;
  std::fill_n(xfer_buf.begin(), count, std::uint8_t{0});
  return true;
}

}  // namespace

void scalar_pack_block() { pack_channels(POINTS, POINTS); }

void scalar_unpack_block() { unpack_channels(POINTS, POINTS); }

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
    if (io_failed() || got == 0) return;
    if (got < BLOCK_BYTES) {
      // The last piece of the source, shorter than a block, padded with silence.
      if (!silenced_by_gate(got)) {
        work_buf.fill(0.0f);
        run_stages((got + 1) / 2, got / 2);
      }
      write_samples(xfer_buf.data(), got);
      return;
    }
    if (!silenced_by_gate(BLOCK_BYTES)) process_full_block();
    write_samples(xfer_buf.data(), BLOCK_BYTES);
  }
}
