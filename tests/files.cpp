/*
 * Gives tests their scratch folders, file contents and repeatable bytes. A TempDir makes a new
 * folder under the system's temporary directory and deletes it in its destructor; the free
 * functions keep no state and work on whatever path they are handed.
 */
#include "files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

std::string noise(std::size_t length, unsigned seed) {
  std::mt19937 gen(seed);
  // Drawn as int because the standard does not allow char types for this distribution; the cast
  // then narrows 0..255 to one byte.
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s(length, '\0');
  for (char& c : s) c = static_cast<char>(byte(gen));
  return s;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  // The unnamed stream closes at the end of this statement, so the bytes can be read back on
  // return.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // generic_string gives forward slashes on Windows too, so expected names match everywhere.
    names.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef _WIN32
// No mkdtemp: a random name, tried until one is new. create_directory fails
// on a name that exists, so two tests never share a folder.
TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 gen(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("vornik-test-" + std::to_string(gen()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no new folder in " + base.string());
}
#else
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vornik-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, hence the mutable string.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}
#endif

TempDir::~TempDir() {
  // The error_code overloads report failure without throwing from the destructor.
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}
