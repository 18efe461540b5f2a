// A command started with descriptor 2 closed (`2>&-`) must not let anything
// it opens by path take that number: a warning written to "standard error"
// would then land in the destination, or go to the source. Descriptor 2 is
// filled with the null device at start, so every open gets another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"
#include "same_bytes.h"

namespace {

TEST(ClosedStandardError, NothingOpenedTakesItsNumber) {
  SKIP_ON_WINDOWS("no POSIX shell to close a descriptor with");
  TempDir dir;
  write_file(dir / "in.raw", noise(8 * BLOCK_BYTES + 3, 71));
  // Distort 99 is out of range: every run below has a warning to write.
  ASSERT_EQ(run_vornik({(dir / "in.raw").string(), (dir / "expected.raw").string(), "400", "14",
                        "99", "1"})
                .status,
            0);
  const std::string expected = read_file(dir / "expected.raw");
  const struct {
    const char* what;
    const char* line;  // leaves the output in got.raw
  } rows[] = {
      {"a new file", "V in.raw got.raw"},
      {"a file written in place",
       "printf old > got.raw && ln got.raw twin.raw && V in.raw got.raw"},
      {"a FIFO from standard input",
       "mkfifo out && { cat out > got.raw & } && V - out < in.raw && wait"},
      {"standard input into a file written in place",
       "printf old > got.raw && ln got.raw twin.raw && V - got.raw < in.raw"},
      // Held on a FIFO source, once it has emptied the destination to
      // write it in place (and perhaps written some), while its
      // descriptor 2 is looked at.
      {"a FIFO source, its descriptors seen while it runs",
       "mkfifo feed && printf old > got.raw && ln got.raw twin.raw && "
       "{ \"$VORNIK\" feed got.raw 400 14 99 1 2>&- & } && pid=$! && exec 3> feed && "
       "head -c 10000 in.raw >&3 && i=0 && "
       "until [ \"$(wc -c < got.raw)\" -ne 3 ]; do "
       "[ $i -lt 1000 ] || { echo 'the destination never opened' >&2; break; }; "
       "sleep 0.01; i=$((i + 1)); done; "
       "[ \"$(readlink /proc/$pid/fd/2)\" = /dev/null ] || "
       "{ echo \"descriptor 2 is $(readlink /proc/$pid/fd/2)\" >&2; exit 9; }; "
       "tail -c +10001 in.raw >&3 && exec 3>&- && wait $pid"},
  };
  for (const auto& row : rows) {
    const Outcome outcome = run_shell("cd " + shell_word(dir.path()) +
                                      " && rm -f got.raw twin.raw out feed && V() { \"$VORNIK\" "
                                      "\"$1\" \"$2\" 400 14 99 1 2>&-; } && " +
                                      row.line);
    EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_SAME_BYTES(read_file(dir / "got.raw"), expected) << row.what;
  }
}

}  // namespace
