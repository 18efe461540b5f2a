// The command on failing devices, unusable paths, odd sources and broken
// pipes: it must end with 255 (or be stopped by SIGPIPE), never report
// success, never hang, and never change its source.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "dsp/buffers.h"
#include "platform.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

#ifdef SIGPIPE
constexpr int STOPPED_BY_SIGPIPE = 128 + SIGPIPE;
#else
constexpr int STOPPED_BY_SIGPIPE = -1;  // no such signal, so never a status
#endif

class Fault : public ::testing::Test {
 protected:
  void SetUp() override { write_file(source_path, source); }

  int run(const fs::path& source_arg, const fs::path& dest) {
    return run_vornik({source_arg.string(), dest.string(), "400", "14", "9", "1"}).status;
  }
  int run_to(const fs::path& dest) { return run(source_path, dest); }

  TempDir dir;
  const fs::path source_path = dir / "in.raw";
  const std::string source = noise(5 * BLOCK_BYTES + 777, 3);
};

TEST_F(Fault, FullDeviceFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full, a device that is always full";
  EXPECT_EQ(run_to("/dev/full"), 255);
  EXPECT_EQ(read_file(source_path), source);
}

// A file size limit makes a write fail part way, as a disk that fills up
// during the run does: the status says the output is incomplete, and what
// was written is the right beginning of it.
TEST_F(Fault, DiskFillingDuringTheRunFails) {
  SKIP_ON_WINDOWS("no POSIX shell with ulimit to limit the file size");
  ASSERT_EQ(run_to(dir / "whole.raw"), 0);
  const std::string whole = read_file(dir / "whole.raw");
  const Outcome outcome = run_shell("trap '' XFSZ; ulimit -f 20; \"$VORNIK\" " +
                                    shell_word(source_path) + " " + shell_word(dir / "out.raw") +
                                    " 400 14 9 1");
  EXPECT_EQ(outcome.status, 255);
  const std::string written = read_file(dir / "out.raw");
  EXPECT_GT(written.size(), 0u);
  EXPECT_LT(written.size(), whole.size());
  EXPECT_EQ(written, whole.substr(0, written.size()));
  EXPECT_EQ(read_file(source_path), source);
  // The message counts exactly the bytes that reached the file.
  EXPECT_NE(outcome.errors.find("File too large (" + std::to_string(written.size()) +
                                " bytes written)"),
            std::string::npos)
      << outcome.errors;
}

TEST_F(Fault, DestinationInMissingFolderOrAFolderFails) {
  EXPECT_EQ(run_to(dir / "no-such-folder" / "out.raw"), 255);
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
  fs::create_directory(dir / "folder");
  EXPECT_EQ(run_to(dir / "folder"), 255);
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  EXPECT_EQ(run_to(dir.path()), 255);
  EXPECT_EQ(read_file(source_path), source);
}

TEST_F(Fault, DestinationInReadOnlyFolderFails) {
  SKIP_ON_WINDOWS("a folder's read-only attribute does not stop new files in it");
  if (running_as_root()) {
    GTEST_SKIP() << "running as root, which may write into a read-only folder";
  }
  fs::create_directory(dir / "ro");
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(run_to(dir / "ro" / "out.raw"), 255);
  EXPECT_TRUE(fs::is_empty(dir / "ro"));
  EXPECT_EQ(read_file(source_path), source);
}

TEST_F(Fault, ReadOnlyDestinationFailsUnchanged) {
  write_file(dir / "ro.raw", "old");
  fs::permissions(dir / "ro.raw", fs::perms::owner_read);
  if (may_write_read_only(dir / "ro.raw")) {
    GTEST_SKIP() << "this user may write a read-only file (root, or wine run by root)";
  }
  EXPECT_EQ(run_to(dir / "ro.raw"), 255);
  EXPECT_EQ(read_file(dir / "ro.raw"), "old");
  EXPECT_EQ(read_file(source_path), source);
}

// /proc/self/mem opens, but reading it at offset 0 (never mapped) fails.
TEST_F(Fault, SourceWhoseReadFailsFails) {
  if (!fs::exists("/proc/self/mem")) {
    GTEST_SKIP() << "no /proc/self/mem to give a source that opens but cannot be read";
  }
  EXPECT_EQ(run("/proc/self/mem", dir / "out.raw"), 255);
}

TEST_F(Fault, UnopenableSourceFailsWithoutCreatingDestination) {
  fs::create_directory(dir / "folder");
  for (const fs::path& bad : {dir / "missing.raw", dir / "folder"}) {
    EXPECT_EQ(run(bad, dir / "out.raw"), 255) << bad;
    EXPECT_FALSE(fs::exists(dir / "out.raw")) << bad;
  }
  EXPECT_FALSE(fs::exists(dir / "missing.raw"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(Fault, SameFileAsSourceIsRefusedUntouched) {
  std::vector<fs::path> dests{source_path};
  std::error_code link_error;
  fs::create_symlink(source_path, dir / "link.raw", link_error);
#ifdef _WIN32
  // The C++ library of MinGW makes no symbolic links (and Windows allows them
  // only to some users): the other names of the source are still checked.
  if (link_error) std::cout << "no symbolic link to check: " << link_error.message() << "\n";
#else
  ASSERT_FALSE(link_error) << link_error.message();
#endif
  if (!link_error) dests.push_back(dir / "link.raw");
  fs::create_hard_link(source_path, dir / "hard.raw");
  fs::create_directory(dir / "sub");
  dests.push_back(dir / "hard.raw");
  dests.push_back(dir / "sub" / ".." / "in.raw");
  for (const fs::path& dest : dests) {
    EXPECT_EQ(run_to(dest), 255) << dest;
    EXPECT_EQ(read_file(source_path), source) << dest;
  }
}

// A pipe delivers in pieces and may pause; the command must gather whole
// blocks and treat only the real end as the end, wherever in a block it falls.
TEST_F(Fault, PipeSourceGivesTheSameBytesAsAFile) {
  SKIP_ON_WINDOWS("no POSIX shell, dd or /dev/stdin to build the pausing pipe with");
  for (const std::size_t length : {1u, 2049u, 4095u, 4097u, 5u * 4096u + 777u}) {
    const std::string part = source.substr(0, length);
    write_file(dir / "part.raw", part);
    ASSERT_EQ(run(dir / "part.raw", dir / "out.raw"), 0);
    const std::string from_file = read_file(dir / "out.raw");
    // Odd-sized pieces make short reads; the pause makes the command wait
    // with a block half read.
    const Outcome piped = run_shell(
        "{ dd bs=1000 count=1 status=none; sleep 0.2; dd bs=999 status=none; } < " +
        shell_word(dir / "part.raw") + " | \"$VORNIK\" /dev/stdin /dev/stdout 400 14 9 1 | cat");
    EXPECT_EQ(piped.status, 0) << length;
    EXPECT_EQ(piped.output.size(), length + 2 * BURST_BYTES) << length;
    EXPECT_EQ(piped.output, from_file) << length;
  }
}

// With SIGPIPE at its default the command is stopped by it; with SIGPIPE
// ignored (inherited from the caller) its writes fail and it must say so.
TEST_F(Fault, ReaderClosingEarlyNeverLooksLikeSuccess) {
  SKIP_ON_WINDOWS("no POSIX shell, head or SIGPIPE");
  if (!on_path("timeout")) GTEST_SKIP() << "no timeout on PATH to bound the run with";
  write_file(dir / "long.raw", noise(200 * BLOCK_BYTES, 6));
  for (const bool ignore_sigpipe : {false, true}) {
    // timeout turns a hang into status 124, which the checks below reject.
    const Outcome outcome = run_shell(
        std::string(ignore_sigpipe ? "trap '' PIPE; " : "") + "{ timeout 60 \"$VORNIK\" " +
        shell_word(dir / "long.raw") + " /dev/stdout 400 14 9 1; echo $? > " +
        shell_word(dir / "status") + "; } | head -c 100 > /dev/null");
    EXPECT_EQ(outcome.status, 0);
    const int status = std::stoi(read_file(dir / "status"));
    if (ignore_sigpipe) {
      EXPECT_EQ(status, 255);
    } else {
      EXPECT_TRUE(status == 255 || status == STOPPED_BY_SIGPIPE) << status;
    }
  }
  EXPECT_EQ(read_file(dir / "long.raw"), noise(200 * BLOCK_BYTES, 6));
}

}  // namespace
