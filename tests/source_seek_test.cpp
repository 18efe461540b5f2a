// A source file's length is found by seeking to its end and back. Each of
// those seeks may fail (injected with strace): one that leaves the offset
// where it was costs only the length, and the run gives the whole output; a
// failed seek back, which would leave the offset at the end, fails the run
// with the old destination kept, rather than succeed with no samples.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"
#include "same_bytes.h"

namespace {

// The sanitizers' leak check cannot run under strace.
#define NO_LEAK_CHECK "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "

TEST(SourceSeek, EveryFailedSeekGivesTheWholeOutputOrAFailure) {
  SKIP_WITHOUT_STRACE();
  TempDir dir;
  write_file(dir / "in.raw", noise(12 * BLOCK_BYTES + 5, 61));
  for (const std::string dest : {"out.raw", "out.wav"}) {
    // What the run makes with no fault, the length known.
    const std::string made = "made" + dest.substr(3);
    ASSERT_EQ(run_vornik({(dir / "in.raw").string(), (dir / made).string(), "400", "14", "9", "1"})
                  .status,
              0);
    const std::string expected_bytes = read_file(dir / made);
    std::filesystem::remove(dir / made);
    const struct {
      int call;
      const char* seek;  // as strace spells the call failed
      int status;
    } rows[] = {{1, "SEEK_CUR", 0}, {2, "SEEK_END", 0}, {3, "SEEK_SET", 255}};
    for (const auto& row : rows) {
      const std::string what = dest + ", seek " + std::to_string(row.call);
      write_file(dir / dest, "old");
      const Outcome outcome = run_shell(
          "cd " + shell_word(dir.path()) +
          " && " NO_LEAK_CHECK
          "timeout -k 5 60 strace -f -qq -o calls -e trace=lseek -e inject=lseek:error=EIO:when=" +
          std::to_string(row.call) + " \"$VORNIK\" in.raw " + dest +
          " 400 14 9 1; status=$?; grep INJECTED calls; exit $status");
      EXPECT_EQ(outcome.status, row.status) << what << ": " << outcome.errors;
      // The call that failed is the one meant.
      EXPECT_NE(outcome.output.find(row.seek), std::string::npos) << what << ": " << outcome.output;
      if (row.status == 0) {
        EXPECT_SAME_BYTES(read_file(dir / dest), expected_bytes) << what;
        EXPECT_EQ(outcome.errors, "") << what;
      } else {
        EXPECT_EQ(read_file(dir / dest), "old") << what;
        EXPECT_EQ(outcome.errors,
                  "vornik: cannot read source \"in.raw\": " + reason_words(EIO, 1117) + "\n")
            << what;
      }
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"calls", "in.raw", dest})) << what;
      std::filesystem::remove(dir / "calls");
    }
    std::filesystem::remove(dir / dest);
  }
}

}  // namespace
