/*
 * Resets the shared state a run uses, then writes the processed blocks between two bursts made by
 * the same call.
 */
#include "core/core.h"

#include "core/stages/click_burst.h"
#include "core/stages/framing.h"
#include "core/stages/level_and_fade.h"

void start_run(const SampleEnds& ends) {
  build_fade_table();
  xfer_buf.fill(0);
  rand_state = 1;
  reset_sample_io();
  reset_source_format();
  reset_dest_format();
  use_sample_ends(ends);
}

void process_source() {
  write_burst();
  process_blocks();
  write_burst();
}
