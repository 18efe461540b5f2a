#include "core/engine/engine.h"

#include <algorithm>

#include "core/stages/click_burst.h"
#include "core/stages/framing.h"
#include "core/stages/gate.h"

Engine::Engine(CpuPath path) : rand_state(FIRST_RAND_STATE), stages_(&stages_of(path)) {}

void Engine::use_cpu_path(CpuPath path) { stages_ = &stages_of(path); }

void Engine::use_settings(const Settings& given) {
  settings.cutoff = given.cutoff;
  settings.resonance = given.resonance;
  settings.distort = given.distort;
  settings.click = given.click ? 1 : 0;
  settings.dest_bits = given.bits;
  settings.gate_peak = given.gate ? gate_peak_for_db(given.gate_db) : 0;
}

void Engine::process_block(const std::uint8_t* in, std::uint8_t* out) {
  process_full_block(*stages_, work_buf, settings, in, out);
}

void Engine::process_final_piece(std::size_t count) {
  ::process_final_piece(*stages_, work_buf, settings, xfer_buf.data(), count);
}

void Engine::start_run(const SampleEnds& ends) {
  xfer_buf.fill(0);
  rand_state = FIRST_RAND_STATE;
  io.reset_sample_io();
  source.reset_source_format();
  dest.reset_dest_format();
  io.use_sample_ends(ends);
}

void Engine::write_burst() {
  make_burst(xfer_buf, settings.click, rand_state);
  dest.write_samples(xfer_buf.data(), BURST_BYTES);
}

void Engine::process_source() {
  write_burst();
  process_blocks();
  write_burst();
}

void Engine::process_blocks() {
  // Where the last pass's output lies when it was made in the destination's
  // write buffer rather than in xfer_buf. It stays there until the next
  // block is written, and is copied into xfer_buf before xfer_buf takes
  // anything else, so that xfer_buf ends as if every block had passed
  // through it.
  const std::uint8_t* output_elsewhere = nullptr;
  for (;;) {
    const std::uint8_t* in = source.read_samples_in_place(BLOCK_BYTES);
    if (in == nullptr) {
      if (output_elsewhere != nullptr) {
        std::copy_n(output_elsewhere, BLOCK_BYTES, xfer_buf.begin());
        output_elsewhere = nullptr;
      }
      const std::size_t got = source.read_samples(xfer_buf.data(), BLOCK_BYTES);
      if (io.io_failed() || got == 0) return;
      if (got < BLOCK_BYTES) {
        process_final_piece(got);
        dest.write_samples(xfer_buf.data(), got);
        return;
      }
      in = xfer_buf.data();
    }
    std::uint8_t* space = dest.samples_space(BLOCK_BYTES);
    std::uint8_t* out = space != nullptr ? space : xfer_buf.data();
    process_block(in, out);
    if (space != nullptr) {
      dest.samples_written(BLOCK_BYTES);
    } else {
      dest.write_samples(out, BLOCK_BYTES);
    }
    output_elsewhere = space;
  }
}
