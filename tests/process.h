// Runs the real command, or a shell line around it, as a child process.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct Outcome {
  int status;           // exit status, or 128 + signal when killed
  std::string output;   // everything the child wrote to standard output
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

// Random bytes, the same for the same seed.
std::string noise(std::size_t length, unsigned seed);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// A fresh, empty folder for one test, removed with it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
