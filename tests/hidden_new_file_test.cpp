// Where the file system makes no unnamed files (FAT, many network and FUSE
// mounts, and every system but Linux), the new file beside the destination
// has a hidden name from the start. Forced here on Linux (every O_TMPFILE
// open fails, as there), so that this path runs on every machine: a signal
// that the caller set aside, or that ends nothing, leaves the run and its
// new file alone; a run whose writes fail leaves no hidden file behind.
#include <gtest/gtest.h>

#ifdef _WIN32
TEST(HiddenNewFile, IsForPosixSystems) {
  GTEST_SKIP() << "not on Windows: no POSIX shell and signals; the Windows replacement has "
                  "tests of its own";
}
#else
#include <signal.h>

#include <string>
#include <vector>

#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"
#include "same_bytes.h"

namespace {

// What goes before the command on a shell line so that it makes no unnamed
// file; "" where the system makes none anyway.
#if defined(VORNIK_WITHOUT_UNNAMED_FILES)
const std::string named_only = shell_word(VORNIK_WITHOUT_UNNAMED_FILES) + " ";
#else
const std::string named_only;
#endif

#define SKIP_WITHOUT_HIDDEN_PATH() \
  if (VORNIK_EMULATED) GTEST_SKIP() << "the emulator takes no seccomp filter"

class HiddenNewFile : public ::testing::Test {
 public:
  void SetUp() override {
    write_file(dir / "in.raw", source);
    ASSERT_EQ(run_vornik({(dir / "in.raw").string(), (dir / "expected.raw").string(), "400", "14",
                          "9", "1"})
                  .status,
              0);
    expected = read_file(dir / "expected.raw");
    std::filesystem::remove(dir / "expected.raw");
  }

  Outcome shell(const std::string& line) {
    return run_shell("cd " + shell_word(dir.path()) + " && " + line);
  }

  TempDir dir;
  const std::string source = noise(30 * BLOCK_BYTES + 123, 23);
  std::string expected;
};

// The run reads a FIFO; once its hidden file is there the signal is sent,
// then the rest of the source. A terminal's resize (SIGWINCH) ends nothing
// and must not be taken for a stop; HUP and INT set aside by the caller
// (nohup, a background job of a script) stay set aside. TERM, not set
// aside, stops the run, and the hidden file goes with it.
TEST_F(HiddenNewFile, SignalThatEndsNothingLeavesTheRunAlone) {
  SKIP_WITHOUT_HIDDEN_PATH();
  const struct {
    const char* signal_name;
    const char* trap;
    int status;
  } rows[] = {{"WINCH", ":", 0},
              {"HUP", "trap '' HUP", 0},
              {"INT", "trap '' INT", 0},
              {"TERM", ":", 128 + SIGTERM}};
  for (const auto& row : rows) {
    write_file(dir / "out.raw", "old");
    // No timeout around the command: it would take the signal itself. The
    // test's own limit stops the whole line.
    const Outcome outcome =
        shell(std::string(row.trap) + " && rm -f feed && mkfifo feed && { " + named_only +
              "\"$VORNIK\" - out.raw 400 14 9 1 < feed & } && pid=$! && "
              "exec 3> feed && head -c 50000 in.raw >&3 && i=0 && "
              "until ls -A | grep -q '^\\.out\\.raw\\.vornik-'; do "
              "[ $i -lt 2000 ] || { echo 'no hidden file appeared' >&2; break; }; "
              "sleep 0.01; i=$((i + 1)); done && kill -" +
              row.signal_name +
              " $pid && { tail -c +50001 in.raw >&3 2>/dev/null; exec 3>&-; wait $pid; }");
    EXPECT_EQ(outcome.status, row.status) << row.signal_name << ": " << outcome.errors;
    if (row.status == 0) {
      EXPECT_EQ(outcome.errors, "") << row.signal_name;
      EXPECT_SAME_BYTES(read_file(dir / "out.raw"), expected) << row.signal_name;
    } else {
      EXPECT_EQ(read_file(dir / "out.raw"), "old") << row.signal_name;
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"feed", "in.raw", "out.raw"}))
        << row.signal_name;
  }
}

// Writes past the file size limit (ulimit -f) either stop the process by
// SIGXFSZ or, with it ignored, fail with EFBIG: either way the old file
// stays and no new file is left beside it, hidden or unnamed.
TEST_F(HiddenNewFile, FailedWritesLeaveNoNewFile) {
  SKIP_WITHOUT_HIDDEN_PATH();
  write_file(dir / "big.raw", noise(300 * 1024, 24));
  for (const std::string& launcher : {named_only, std::string()}) {
    const char* const path = launcher.empty() ? "unnamed where it can be" : "hidden";
    const struct {
      const char* trap;
      int status;
    } rows[] = {{":", 128 + SIGXFSZ}, {"trap '' XFSZ", 255}};
    for (const auto& row : rows) {
      write_file(dir / "out.raw", "old");
      const Outcome outcome = shell(std::string(row.trap) + " && ulimit -f 100 && " + launcher +
                                    "\"$VORNIK\" big.raw out.raw 400 14 9 1");
      EXPECT_EQ(outcome.status, row.status) << path << ", " << row.trap << ": " << outcome.errors;
      EXPECT_EQ(read_file(dir / "out.raw"), "old") << path << ", " << row.trap;
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"big.raw", "in.raw", "out.raw"}))
          << path << ", " << row.trap;
    }
  }
}

}  // namespace
#endif
