#include "app/run.h"

#include <unistd.h>

#include <string>

#include "app/arguments.h"
#include "app/banner.h"
#include "app/cpu_path_setting.h"
#include "app/diagnostics.h"
#include "app/sample_files.h"
#include "app/sample_formats.h"
#include "app/standard_streams.h"
#include "dsp/buffers.h"
#include "dsp/click_burst.h"
#include "dsp/framing.h"
#include "dsp/level_and_fade.h"
#include "dsp/sample_format.h"
#include "dsp/sample_io.h"

namespace {

constexpr int ARGUMENT_COUNT = 6;
constexpr int STATUS_USAGE = 1;
constexpr int STATUS_FAILED = 255;

void reset_run_state() {
  xfer_buf.fill(0);
  rand_state = 1;
  reset_sample_io();
  reset_sample_format();
}

void report_argument_count(int given) {
  report(std::to_string(given) + (given == 1 ? " argument" : " arguments") +
         " given; 6 are needed: source dest cutoff resonance distort click");
}

void report_io_failure(const char* source_arg, const char* dest_arg) {
  if (io_failure == IoFailure::read) {
    report("cannot read source " + quoted(source_arg) + ": " + error_text(io_error));
    return;
  }
  const std::string why = io_error != 0 ? error_text(io_error) : "it accepted no bytes";
  report("cannot write destination " + quoted(dest_arg) + ": " + why + " (" +
         std::to_string(dest_bytes) + " bytes written)");
}

}  // namespace

int run_command(int argc, const char* const argv[]) {
  if (!guard_standard_descriptors()) {
    report("no null device or pipe to put on a closed standard stream; nothing done");
    return STATUS_FAILED;
  }
  if (argc - 1 != ARGUMENT_COUNT) {
    show_banner();
    report_argument_count(argc - 1);
    return STATUS_USAGE;
  }
  // A path the user forces is taken, or refused, before any file is touched.
  if (!take_cpu_path_setting()) return STATUS_FAILED;
  const char* source_arg = argv[1];
  const char* dest_arg = argv[2];
  build_fade_table();
  reset_run_state();
  if (!take_arguments(source_arg, dest_arg) || !open_source(source_arg)) return STATUS_FAILED;
  if (!read_source_format(source_arg)) {
    close(source_fd);
    return STATUS_FAILED;
  }
  // Warnings about the settings come before the destination is created or
  // replaced.
  parse_settings(argv[3], argv[4], argv[5], argv[6]);
  if (!open_destination(source_arg, dest_arg)) {
    close(source_fd);
    return STATUS_FAILED;
  }

  begin_destination_format(dest_arg);
  write_burst();
  process_blocks();
  write_burst();
  flush_dest();
  const bool format_finished = finish_destination_format(dest_arg);

  close(source_fd);
  if (io_failed()) report_io_failure(source_arg, dest_arg);
  const bool written = !io_failed() && format_finished;
  const bool finished = finish_destination(dest_arg, written);
  return written && finished ? 0 : STATUS_FAILED;
}
