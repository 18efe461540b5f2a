// Runs the real command, or a shell line around it, as a child process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files.h"

struct Outcome {
  int status;           // exit status, or 128 + signal when killed
  std::string output;   // everything the child wrote to standard output
  std::string errors;   // everything it wrote to standard error
  long peak_rss_kib;    // the child's maximum resident set size (peak working set on
                        // Windows); -1 where the system cannot tell
};

// Receives the child's standard output piece by piece, in order. Returning
// false stops the reading: the pipe is closed, as a reader that has seen
// enough closes it, and the child is waited for.
using OutputSink = std::function<bool(const char* bytes, std::size_t count)>;

// The destination argument that makes the command write to its standard
// output: /dev/stdout, or "-" on Windows, which has no such name.
extern const char* const standard_output_name;

// How long a child may run before the helpers below stop it, with any
// processes it started, and throw. The ordinary tests' children end within
// seconds even emulated; the limit stays below those tests' own (300 s), so
// a hang fails the test naming the command and leaves no process behind.
inline constexpr int CHILD_TIME_LIMIT_S = 120;

// Runs the command with these arguments (not through a shell). Its standard
// input is empty.
Outcome run_vornik(const std::vector<std::string>& args);

// As above, but hands standard output to `sink` as it arrives instead of
// keeping it, for outputs too large to hold; and lets it run for `limit_s`.
Outcome run_vornik(const std::vector<std::string>& args, const OutputSink& sink,
                   int limit_s = CHILD_TIME_LIMIT_S);

// As run_vornik, with standard input a pipe that is fed `input` and then
// closed, and in `folder` (the test's own when empty), so that names may be
// given relative to it.
Outcome run_vornik_with(const std::vector<std::string>& args, const std::string& input,
                        const std::filesystem::path& folder = {});

// As run_vornik, with standard output the file or device `output`, opened
// for writing as a shell's ">" opens it.
Outcome run_vornik_into(const std::string& output, const std::vector<std::string>& args);

// Runs a /bin/sh command line; $VORNIK names the command. Not on Windows,
// which has no POSIX shell: the tests that need one skip themselves there.
Outcome run_shell(const std::string& line, int limit_s = CHILD_TIME_LIMIT_S);

// The command with a pipe into its standard input and one out of its
// standard output, for tests that feed it while it runs.
class PipedCommand {
 public:
  explicit PipedCommand(const std::vector<std::string>& args);
  ~PipedCommand();
  PipedCommand(const PipedCommand&) = delete;
  PipedCommand& operator=(const PipedCommand&) = delete;

  // Writes all of `bytes` to the command; false when it cannot.
  bool send(const std::string& bytes);
  // Closes the command's standard input: the end of its source.
  void end_input();
#ifndef _WIN32
  // Waits until the command has read all that was sent, so that its next
  // read finds nothing yet; false when `limit_ms` milliseconds pass first.
  bool wait_until_taken(int limit_ms);
#endif
  // Reads its standard output until `total` bytes have come in all; false
  // when `limit_ms` milliseconds pass with nothing new, or the output ends.
  bool receive_until(std::size_t total, int limit_ms);
  const std::string& received() const { return received_; }
  // Waits for the command to end; its exit status. Stops it and throws when
  // it runs on for CHILD_TIME_LIMIT_S.
  int wait();

 private:
  std::string received_;
  std::intptr_t process_ = -1;  // the platform's own handles
  std::intptr_t input_ = -1;
  std::intptr_t output_ = -1;
};

#ifndef _WIN32
// Waits for a child that the test started itself to end, for `limit_s` at
// most: its status as Outcome::status gives it, or -1 when it ran on and was
// stopped, with whatever it started.
int wait_child(int pid, int limit_s = CHILD_TIME_LIMIT_S);
#endif

// The words the command gives for why a call failed: strerror's for
// `posix_error`, or on Windows the system's own for `windows_error`, as
// FormatMessage gives them, without the line end and the full stop.
std::string reason_words(int posix_error, unsigned long windows_error);

// A path as one word of a /bin/sh line, in single quotes.
inline std::string shell_word(const std::filesystem::path& path) {
  std::string word = "'";
  for (const char c : path.string()) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}
