#include "app/run.h"

#include <unistd.h>

#include "app/arguments.h"
#include "app/banner.h"
#include "app/sample_files.h"
#include "dsp/buffers.h"
#include "dsp/click_burst.h"
#include "dsp/framing.h"
#include "dsp/level_and_fade.h"
#include "dsp/sample_io.h"

namespace {

constexpr int ARGUMENT_COUNT = 6;
constexpr int STATUS_USAGE = 1;
constexpr int STATUS_FAILED = 255;

void reset_run_state() {
  xfer_buf.fill(0);
  rand_state = 1;
  reset_sample_io();
}

}  // namespace

int run_command(int argc, const char* const argv[]) {
  if (argc - 1 != ARGUMENT_COUNT) {
    show_banner();
    return STATUS_USAGE;
  }
  build_fade_table();
  reset_run_state();
  if (!open_source(argv[1])) return STATUS_FAILED;
  if (!open_destination(argv[2])) {
    close(source_fd);
    return STATUS_FAILED;
  }
  parse_settings(argv[3], argv[4], argv[5], argv[6]);

  write_burst();
  process_blocks();
  write_burst();
  flush_dest();

  close(source_fd);
  const bool closed = close(dest_fd) == 0;
  return closed && !io_failed ? 0 : STATUS_FAILED;
}
