// What a test needs of the system that not every platform the suite runs on
// has. A test that cannot apply skips itself there and says why.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "process.h"

#ifdef _WIN32
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << "not on Windows: " << why
#else
#define SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif

// Whether the POSIX shell finds `program` on PATH; never on Windows, where
// the helpers have no such shell to run it with.
inline bool on_path(const std::string& program) {
#ifdef _WIN32
  static_cast<void>(program);
  return false;
#else
  return run_shell("command -v " + program + " >/dev/null 2>&1").status == 0;
#endif
}

// Skips a test that watches or changes the command's system calls with
// strace: not on Windows, not under an emulator (strace would see the
// emulator's calls), nor where strace is missing. Needs VORNIK_EMULATED.
#define SKIP_WITHOUT_STRACE()                                                          \
  do {                                                                                 \
    SKIP_ON_WINDOWS("no strace");                                                      \
    if (VORNIK_EMULATED) GTEST_SKIP() << "strace would see the emulator's system calls"; \
    if (!on_path("strace")) GTEST_SKIP() << "no strace on PATH to watch the calls with"; \
  } while (false)

// True for a POSIX superuser, whom folder permissions do not stop; false on
// Windows.
inline bool running_as_root() {
#ifdef _WIN32
  return false;
#else
  return geteuid() == 0;
#endif
}

#ifndef _WIN32
// The words that start a command as nobody, for the cases that root's
// rights would pass by: empty when the test does not run as root. As root,
// `folder` and all in it are given to nobody, as they are when nobody runs
// the tests; `why_not` says why nobody cannot run the command, if so.
inline std::string as_nobody(const std::filesystem::path& folder, std::string& why_not) {
  if (!running_as_root()) return "";
  const std::string setpriv = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  if (run_shell("chown -R nobody:nogroup " + shell_word(folder)).status != 0 ||
      run_shell(setpriv + "test -x \"$VORNIK\" 2>/dev/null").status != 0) {
    why_not = "running as root, which may write where others may not, and nobody cannot run " +
              std::string(VORNIK_BIN) + " (setpriv, the user nobody or the path to it missing)";
  }
  return setpriv;
}
#endif

// Whether this user may open `path`, a file marked read-only, for writing
// anyway (root may, and so may a Windows program that wine runs as root).
// Opens it for appending and writes nothing.
inline bool may_write_read_only(const std::filesystem::path& path) {
  return std::ofstream(path, std::ios::binary | std::ios::app).is_open();
}

// Set, to the reason, in a build whose command cannot run in a stack of
// 24 KiB for reasons of its own: the sanitizers' runtime.
#if defined(__SANITIZE_ADDRESS__)
#define VORNIK_STACK_HEAVY "the sanitizers' runtime needs a larger stack"
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIK_STACK_HEAVY "the sanitizers' runtime needs a larger stack"
#endif
#endif
