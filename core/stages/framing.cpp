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

// Channel A comes from samples[0..count_a), channel B from the bytes right
// after it; for a full block both counts are 2048.
void pack_channels(const std::uint8_t* samples, std::size_t count_a, std::size_t count_b) {
  for (std::size_t k = 0; k < count_a; ++k) {
    work_buf[2 * k] = static_cast<float>(static_cast<std::int8_t>(samples[k]));
  }
  for (std::size_t k = 0; k < count_b; ++k) {
    work_buf[2 * k + 1] = static_cast<float>(static_cast<std::int8_t>(samples[count_a + k]));
  }
}

void unpack_channels(std::uint8_t* samples, std::size_t count_a, std::size_t count_b) {
  for (std::size_t k = 0; k < count_a; ++k) samples[k] = to_sample(work_buf[2 * k]);
  for (std::size_t k = 0; k < count_b; ++k) {
    samples[count_a + k] = to_sample(work_buf[2 * k + 1]);
  }
}

// A full block from `in` through the stages into `out` (the same buffer or
// not), with the packing loops of the path that runs.
void run_full_block(const std::uint8_t* in, std::uint8_t* out) {
  path_stages().pack_block(in);
  spectral_stage();
  level_and_fade();
  path_stages().unpack_block(out);
}

// The last piece of the source, `count` < 4096 samples in xfer_buf, padded
// with silence, with the plain loops.
void run_final_piece(std::size_t count) {
  const std::size_t count_a = (count + 1) / 2;
  const std::size_t count_b = count / 2;
  work_buf.fill(0.0f);
  pack_channels(xfer_buf.data(), count_a, count_b);
  spectral_stage();
  level_and_fade();
  unpack_channels(xfer_buf.data(), count_a, count_b);
}

// With the gate on, `count` samples quieter than it come out as as many
// zero samples, without passing through the stages.
bool silenced_by_gate(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  if (gate_peak == 0 || !quieter_than(in, count, gate_peak)) return false;
  std::fill_n(out, count, std::uint8_t{0});
  return true;
}

}  // namespace

void scalar_pack_block(const std::uint8_t* samples) { pack_channels(samples, POINTS, POINTS); }

void scalar_unpack_block(std::uint8_t* samples) { unpack_channels(samples, POINTS, POINTS); }

std::uint8_t to_sample(float value) {
  float scaled = value * OUT_GAIN;
  if (scaled > 127.0f) scaled = 127.0f;
  if (scaled < -127.0f) scaled = -127.0f;
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(scaled));
}

void process_full_block() { run_full_block(xfer_buf.data(), xfer_buf.data()); }

void process_blocks() {
  // Where the last pass's output lies when it was made in the destination's
  // write buffer rather than in xfer_buf. It stays there until the next
  // block is written, and is copied into xfer_buf before xfer_buf takes
  // anything else, so that xfer_buf ends as if every block had passed
  // through it.
  const std::uint8_t* output_elsewhere = nullptr;
  for (;;) {
    const std::uint8_t* in = read_samples_in_place(BLOCK_BYTES);
    if (in == nullptr) {
      if (output_elsewhere != nullptr) {
        std::copy_n(output_elsewhere, BLOCK_BYTES, xfer_buf.begin());
        output_elsewhere = nullptr;
      }
      const std::size_t got = read_samples(xfer_buf.data(), BLOCK_BYTES);
      if (io_failed() || got == 0) return;
      if (got < BLOCK_BYTES) {
        if (!silenced_by_gate(xfer_buf.data(), xfer_buf.data(), got)) run_final_piece(got);
        write_samples(xfer_buf.data(), got);
        return;
      }
      in = xfer_buf.data();
    }
    std::uint8_t* space = samples_space(BLOCK_BYTES);
    std::uint8_t* out = space != nullptr ? space : xfer_buf.data();
    if (!silenced_by_gate(in, out, BLOCK_BYTES)) run_full_block(in, out);
    if (space != nullptr) {
      samples_written(BLOCK_BYTES);
    } else {
      write_samples(out, BLOCK_BYTES);
    }
    output_elsewhere = space;
  }
}
