/*
 * Turns signed bytes into complex values, runs the stages on them and turns the result back into
 * bytes. The gate decides first, so a silenced block never touches work_buf. Unpacking mirrors
 * packing and must get the same counts. Full blocks go through the path's stage table, while a
 * shorter last piece uses the loops here.
 */
#include "core/stages/framing.h"

#include <algorithm>
#include <cstddef>

#include "core/shared/buffers.h"
#include "core/stages/bin_shift.h"
#include "core/stages/gate.h"
#include "core/stages/level_and_fade.h"
#include "core/stages/scalar_stages.h"

namespace {

// Channel A comes from samples[0..count_a), channel B from the bytes right
// after it; for a full block both counts are 2048.
void pack_channels(const std::uint8_t* samples, std::size_t count_a, std::size_t count_b,
                   WorkBuf& work_buf) {
  for (std::size_t k = 0; k < count_a; ++k) {
    work_buf[2 * k] = static_cast<float>(static_cast<std::int8_t>(samples[k]));
  }
  for (std::size_t k = 0; k < count_b; ++k) {
    work_buf[2 * k + 1] = static_cast<float>(static_cast<std::int8_t>(samples[count_a + k]));
  }
}

void unpack_channels(const WorkBuf& work_buf, std::uint8_t* samples, std::size_t count_a,
                     std::size_t count_b) {
  for (std::size_t k = 0; k < count_a; ++k) samples[k] = to_sample(work_buf[2 * k]);
  for (std::size_t k = 0; k < count_b; ++k) {
    samples[count_a + k] = to_sample(work_buf[2 * k + 1]);
  }
}

// With the gate on, `count` samples quieter than it come out as as many
// zero samples, without passing through the stages.
bool silenced_by_gate(std::uint8_t gate_peak, const std::uint8_t* in, std::uint8_t* out,
                      std::size_t count) {
  // A gate_peak of 0 means the gate is off. The scan ends before the fill starts, so `in` and
  // `out` may be the same bytes.
  if (gate_peak == 0 || !quieter_than(in, count, gate_peak)) return false;
  std::fill_n(out, count, std::uint8_t{0});
  return true;
}

}  // namespace

void scalar_pack_block(const std::uint8_t* samples, WorkBuf& work_buf) {
  pack_channels(samples, POINTS, POINTS, work_buf);
}

void scalar_unpack_block(const WorkBuf& work_buf, std::uint8_t* samples) {
  unpack_channels(work_buf, samples, POINTS, POINTS);
}

std::uint8_t to_sample(float value) {
  float scaled = value * OUT_GAIN;
  // Clamping has to precede the cast, because converting a float outside int8_t's range is
  // undefined. A value of 0.3 gives 76.8 and comes out as 76; -0.6 gives -153.6 and comes out as
  // -127.
  if (scaled > 127.0f) scaled = 127.0f;
  if (scaled < -127.0f) scaled = -127.0f;
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(scaled));
}

void process_full_block(const PathStages& stages, WorkBuf& work_buf,
                        const RunSettings& settings, const std::uint8_t* in, std::uint8_t* out) {
  if (silenced_by_gate(settings.gate_peak, in, out, BLOCK_BYTES)) return;
  stages.pack_block(in, work_buf);
  spectral_stage(stages, work_buf);
  level_and_fade(stages, work_buf, settings.distort);
  stages.unpack_block(work_buf, out);
}

void process_final_piece(const PathStages& stages, WorkBuf& work_buf,
                         const RunSettings& settings, std::uint8_t* samples, std::size_t count) {
  if (silenced_by_gate(settings.gate_peak, samples, samples, count)) return;
  // An odd count gives channel A the extra sample: 5 samples split into 3 and 2.
  const std::size_t count_a = (count + 1) / 2;
  const std::size_t count_b = count / 2;
  // Packing writes only `count` floats, so without this the previous block's values would enter
  // the transform.
  work_buf.fill(0.0f);
  pack_channels(samples, count_a, count_b, work_buf);
  spectral_stage(stages, work_buf);
  level_and_fade(stages, work_buf, settings.distort);
  unpack_channels(work_buf, samples, count_a, count_b);
}
