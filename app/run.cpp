#include "app/run.h"

#include <string>

#include "app/arguments.h"
#include "app/banner.h"
#include "app/destination.h"
#include "app/diagnostics.h"
#include "app/ends.h"
#include "app/source.h"
#include "core/formats/dest_format.h"
#include "core/formats/source_format.h"
#include "core/io/sample_io.h"
#include "core/shared/buffers.h"
#include "core/stages/click_burst.h"
#include "core/stages/framing.h"
#include "core/stages/level_and_fade.h"
#include "system/files.h"
#include "system/standard_streams.h"

namespace {

constexpr int ARGUMENT_COUNT = 6;
constexpr int STATUS_USAGE = 1;
constexpr int STATUS_FAILED = 255;

void reset_run_state() {
  xfer_buf.fill(0);
  rand_state = 1;
  reset_sample_io();
  reset_source_format();
  reset_dest_format();
  use_descriptor_ends();
}

void report_argument_count(int given) {
  report(std::to_string(given) + (given == 1 ? " argument" : " arguments") +
         " given; 6 are needed: source dest cutoff resonance distort click");
}

void report_io_failure(const char* source_arg, const char* dest_arg) {
  if (io_failure == IoFailure::read) {
    report_about("cannot read source", source_arg, error_text(io_error));
    return;
  }
  if (report_wav_overflow(dest_arg)) return;
  const std::string why = io_error != 0 ? error_text(io_error) : "it accepted no bytes";
  report_about("cannot write destination", dest_arg,
               why + " (" + std::to_string(dest_bytes) + " bytes written)");
}

void close_source() {
  close_descriptor(source_fd);
  source_fd = -1;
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
  const char* source_arg = argv[1];
  const char* dest_arg = argv[2];
  build_fade_table();
  reset_run_state();
  if (!take_arguments(source_arg, dest_arg) || !open_source(source_arg)) return STATUS_FAILED;
  // Warnings about the settings come before the destination is created or
  // replaced.
  parse_settings(argv[3], argv[4], argv[5], argv[6]);
  if (!open_destination(source_arg, dest_arg)) {
    close_source();
    return STATUS_FAILED;
  }

  write_burst();
  process_blocks();
  write_burst();
  const bool format_finished = complete_destination(dest_arg);

  close_source();
  if (io_failed()) report_io_failure(source_arg, dest_arg);
  const bool written = !io_failed() && format_finished;
  const bool finished = close_destination(dest_arg, written);
  return written && finished ? 0 : STATUS_FAILED;
}
