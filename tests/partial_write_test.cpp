// After a write that the destination took only in part, then a failure (the
// file size limit, `ulimit -f`, as a full disk does), the message gives the
// bytes the destination really received in this run: its growth, wherever
// it started.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform.h"
#include "process.h"

namespace {

TEST(PartialWrite, MessageGivesTheBytesTheDestinationHolds) {
  SKIP_ON_WINDOWS("no POSIX shell to limit the file size with");
  TempDir dir;
  write_file(dir / "big.raw", noise(300 * 1024, 81));
  const struct {
    const char* what;
    const char* setup;   // leaves the destination, out.raw, as it was before
    const char* dest;    // the destination argument, and a redirection
    std::size_t before;  // out.raw's bytes before the run
  } rows[] = {
      {"standard output into a file", ":", "/dev/stdout > out.raw", 0},
      {"standard output appended to a file", "head -c 10000 big.raw > out.raw",
       "/dev/stdout >> out.raw", 10000},
      {"a file written in place", "printf old > out.raw && ln -f out.raw twin.raw", "out.raw", 0},
  };
  for (const auto& row : rows) {
    // The limit is in blocks of 512 bytes; SIGXFSZ ignored, the write past
    // it fails with EFBIG.
    const Outcome outcome = run_shell(
        "cd " + shell_word(dir.path()) + " && rm -f out.raw twin.raw && " + row.setup +
        " && trap '' XFSZ && ulimit -f 100 && \"$VORNIK\" big.raw " + row.dest + " 400 14 9 1");
    EXPECT_EQ(outcome.status, 255) << row.what << ": " << outcome.errors;
    const std::size_t held = read_file(dir / "out.raw").size();
    EXPECT_EQ(held, 100u * 512) << row.what;
    const std::string told = std::to_string(held - row.before) + " bytes written)";
    EXPECT_NE(outcome.errors.find(told), std::string::npos)
        << row.what << ": holds " << held - row.before << " new bytes, but: " << outcome.errors;
  }
}

}  // namespace
