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
  long peak_rss_kib;    // the child's maximum resident set size
};

// Receives the child's standard output piece by piece, in order.
using OutputSink = std::function<void(const char* bytes, std::size_t count)>;

// Runs the command with these arguments (not through a shell).
Outcome run_vornik(const std::vector<std::string>& args);

// As above, but hands standard output to `sink` as it arrives instead of
// keeping it, for outputs too large to hold.
Outcome run_vornik(const std::vector<std::string>& args, const OutputSink& sink);

// Runs a /bin/sh command line; $VORNIK names the command.
Outcome run_shell(const std::string& line);

// A path as one word of a /bin/sh line, in single quotes.
std::string shell_word(const std::filesystem::path& path);

