/*
 * Turns a command line into an exit status. run_command guards the standard descriptors, reads the
 * arguments and either answers at once (usage fault, help, version) or hands over to
 * run_into_folder or run_file. run_file takes one source through the process's single engine:
 * arguments, source, destination, samples, then closing. The helpers share source_fd and the
 * engine's io record, which holds the failure until it is reported.
 */
#include "app/run.h"

#include <cerrno>
#include <string>

#include "app/arguments.h"
#include "app/banner.h"
#include "app/cpu_path_setting.h"
#include "app/destination.h"
#include "app/diagnostics.h"
#include "app/ends.h"
#include "app/exit_status.h"
#include "app/folder_run.h"
#include "app/help_text.h"
#include "app/options.h"
#include "app/source.h"
#include "app/run_engine.h"
#include "system/files.h"
#include "system/standard_streams.h"

namespace {

void report_argument_count(int given) {
  report(std::to_string(given) + (given == 1 ? " argument" : " arguments") +
         " given; 6 are needed: source dest cutoff resonance distort click (or the source "
         "and the destination alone: see 'vornik --help')");
}

// A strict command line's fault: its line, then where to look.
int refuse_command_line(const std::string& problem) {
  report(problem + "\nTry 'vornik --help'.");
  return STATUS_USAGE;
}

int show_or_fail(const std::string& text) {
  if (show_text(text)) return 0;
  report("cannot write to standard output: " + error_text(errno));
  return STATUS_FAILED;
}

// A read failure is told first and alone. Otherwise a WAV overflow is reported if there was one,
// and only then a plain write failure, where an io_error of 0 means no system error was recorded.
void report_io_failure(const char* source_arg, const char* dest_arg) {
  const SampleIo& io = run_engine().io;
  if (io.io_failure == IoFailure::read) {
    report_about_source("cannot read source", source_arg, error_text(io.io_error));
    return;
  }
  if (report_wav_overflow(dest_arg)) return;
  const std::string why = io.io_error != 0 ? error_text(io.io_error) : "it accepted no bytes";
  report_about("cannot write destination", dest_arg,
               why + " (" + std::to_string(io.dest_bytes) + " bytes written)");
}

void close_source() {
  close_descriptor(source_fd);
  // Reset so that the closed number, which the system may hand out again, is not taken for the
  // source.
  source_fd = -1;
}

}  // namespace

int run_command(int argc, const char* const argv[]) {
  if (!guard_standard_descriptors()) {
    report("no null device or pipe to put on a closed standard stream; nothing done");
    return STATUS_FAILED;
  }
  const CommandLine line = read_command_line(argc, argv);
  switch (line.kind) {
    case CommandLine::Kind::wrong_count:
      show_banner();
      // argc counts the program's name too: an argc of 4 is reported as 3 arguments.
      report_argument_count(argc - 1);
      return STATUS_USAGE;
    case CommandLine::Kind::refused:
      return refuse_command_line(line.problem);
    case CommandLine::Kind::help:
      return show_or_fail(help_text());
    case CommandLine::Kind::version:
      // The path named is the one a run would take, forced or not.
      if (!take_cpu_path_setting()) return STATUS_FAILED;
      return show_or_fail(version_text());
    case CommandLine::Kind::run:
      break;
  }
  // A path the user forces is taken, or refused, before any file is touched.
  if (!take_cpu_path_setting()) return STATUS_FAILED;
  if (line.into_folder) return run_into_folder(line);
  return run_file(line, argv, line.sources.front(), line.dest);
}

int run_file(const CommandLine& line, const char* const argv[], const char* source_arg,
             const char* dest_arg) {
  Engine& engine = run_engine();
  engine.start_run(descriptor_ends());
  engine.use_settings(line.settings);
  if (!take_arguments(source_arg, dest_arg)) return STATUS_FAILED;
  // A passed descriptor gets raw samples, whatever its name, unless
  // --type=wav says otherwise; found before anything is opened.
  if (line.settings.bits == 16 && !writes_wav(line.type, dest_arg, dest_end.fd >= 0)) {
    // Nothing is open yet, so there is nothing to close; the status is that of a usage fault, not
    // of a failed run.
    return refuse_command_line(sixteen_bits_refusal(dest_arg, true));
  }
  if (!open_source(source_arg)) return STATUS_FAILED;
  // Warnings about the settings come before the destination is created or
  // replaced.
  if (line.six_arguments) parse_settings(argv[3], argv[4], argv[5], argv[6]);
  if (!open_destination(source_arg, dest_arg, line.type, line.settings.bits)) {
    // From here on the source is open, so this early return must close it.
    close_source();
    return STATUS_FAILED;
  }

  engine.process_source();
  // Called even after a failed read or write; its result counts only together with io_failed()
  // below.
  const bool format_finished = complete_destination(dest_arg);

  close_source();
  if (engine.io.io_failed()) report_io_failure(source_arg, dest_arg);
  const bool written = !engine.io.io_failed() && format_finished;
  // Called on failure too, with written telling it the outcome; a failure here alone still makes
  // the run fail.
  const bool finished = close_destination(dest_arg, written);
  return written && finished ? 0 : STATUS_FAILED;
}
