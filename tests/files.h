// Scratch folders, files and test bytes, for tests in and out of process.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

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
