// Runs the real command, or a shell line around it, as a child process.
#pragma once

#include <cstddef>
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

// Runs the command with these arguments (not through a shell). Its standard
// input is empty.
Outcome run_vornik(const std::vector<std::string>& args);

// As above, but hands standard output to `sink` as it arrives instead of
// keeping it, for outputs too large to hold.
Outcome run_vornik(const std::vector<std::string>& args, const OutputSink& sink);

// Runs a /bin/sh command line; $VORNIK names the command. Not on Windows,
// which has no POSIX shell: the tests that need one skip themselves there.
Outcome run_shell(const std::string& line);

// A path as one word of a /bin/sh line, in single quotes.
inline std::string shell_word(const std::filesystem::path& path) {
  std::string word = "'";
  for (const char c : path.string()) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}
