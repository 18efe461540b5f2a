// Scratch folders, files and test bytes, for tests in and out of process.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Random bytes, the same for the same seed.
std::string noise(std::size_t length, unsigned seed);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// The names in a folder and its subfolders ("sub/name"), sorted: what a run
// left there.
std::vector<std::string> names_in(const std::filesystem::path& folder);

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
