// What a test needs of the system that not every platform the suite runs on
// has. A test that cannot apply skips itself there and says why.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <unistd.h>
#endif

#ifdef _WIN32
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << "not on Windows: " << why
#else
#define SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif

// True for a POSIX superuser, whom folder permissions do not stop; false on
// Windows.
inline bool running_as_root() {
#ifdef _WIN32
  return false;
#else
  return geteuid() == 0;
#endif
}

// Whether this user may open `path`, a file marked read-only, for writing
// anyway (root may, and so may a Windows program that wine runs as root).
// Opens it for appending and writes nothing.
inline bool may_write_read_only(const std::filesystem::path& path) {
  return std::ofstream(path, std::ios::binary | std::ios::app).is_open();
}
