// Runs held still at a known point without timing, by a FIFO or by the
// lock on a destination written in place (here one with a second hard
// link), which makes runs writing one file take turns.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"
#include "same_bytes.h"

namespace {

// Shell words that wait until /proc/locks shows the process $1 waiting for
// its lock (a line "N: -> FLOCK ..."), or holding it ("N: FLOCK ..."), as
// $2 says ("waiting" or "holding"); false after about ten seconds.
constexpr const char* LOCK_WAIT =
    "lock_shown() { case $2 in waiting) arrow='-> ';; *) arrow='';; esac; i=0; "
    "until grep -Eq \"^[0-9]+: ${arrow}FLOCK +ADVISORY +WRITE +$1 \" /proc/locks; do "
    "[ $i -lt 1000 ] || { echo \"process $1 is not $2 a lock\" >&2; return 1; }; "
    "sleep 0.01; i=$((i + 1)); done; }; ";

#define SKIP_WITHOUT_PROC_LOCKS()                                                  \
  do {                                                                             \
    SKIP_ON_WINDOWS("no POSIX shell");                                             \
    if (!on_path("flock") || run_shell("test -r /proc/locks").status != 0) {       \
      GTEST_SKIP() << "no flock command or no /proc/locks to see a run's lock in"; \
    }                                                                              \
  } while (false)

class HeldRun : public ::testing::Test {
 public:
  // What the command makes of `source`, written to a fresh file.
  std::string output_of(const std::string& source, const std::string& dest_name) {
    write_file(dir / "probe.in", source);
    const Outcome made = run_vornik(
        {(dir / "probe.in").string(), (dir / dest_name).string(), "400", "14", "9", "1"});
    EXPECT_EQ(made.status, 0) << made.errors;
    const std::string bytes = read_file(dir / dest_name);
    std::filesystem::remove(dir / dest_name);
    std::filesystem::remove(dir / "probe.in");
    return bytes;
  }

  Outcome shell(const std::string& line) {
    return run_shell("cd " + shell_word(dir.path()) + " && " + LOCK_WAIT + line);
  }

  TempDir dir;
};

// A source file that grows between the look at its length and the end of
// its reading, into a WAV that cannot be rewound (a FIFO): the whole source
// is processed, the header keeps the length it had at the start, and the
// run warns and ends with status 0. The run is held by the FIFO: its reader
// opens it (so the run has measured its source) and reads nothing until the
// source has grown, by when the run has read at most its buffers' worth.
TEST_F(HeldRun, SourceThatGrowsWhileReadIsWarnedAbout) {
  SKIP_ON_WINDOWS("no POSIX shell and FIFOs");
  const std::string first = noise(64 * BLOCK_BYTES + 11, 51);
  const std::string more = noise(3 * BLOCK_BYTES, 52);
  const std::string whole_wav = output_of(first + more, "whole.wav");
  const std::string first_raw = output_of(first, "first.raw");
  write_file(dir / "in.raw", first);
  write_file(dir / "more.raw", more);
  const Outcome outcome = shell(
      "mkfifo out.wav && { \"$VORNIK\" in.raw out.wav 400 14 9 1 & } && pid=$! && "
      "exec 4< out.wav && cat more.raw >> in.raw && cat <&4 > got.wav && exec 4<&- && "
      "wait $pid");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.errors.find("vornik: source changed length while it was read; the WAV header "
                                "of \"out.wav\" gives the length it had at the start"),
            std::string::npos)
      << outcome.errors;
  const std::string wav = read_file(dir / "got.wav");
  ASSERT_GT(wav.size(), 44u);
  ASSERT_GT(whole_wav.size(), 44u);
  EXPECT_SAME_BYTES(wav.substr(44), whole_wav.substr(44));
  // The data chunk's size, little-endian at byte 40: the samples of the
  // source's first length.
  std::uint32_t stated = 0;
  for (int i = 3; i >= 0; --i) stated = stated * 256 + static_cast<unsigned char>(wav[40 + i]);
  EXPECT_EQ(stated, first_raw.size());
}

// Two runs writing one file in place take turns: run A, held on a FIFO
// with part of its source, holds the lock; run B, started then, waits for it
// and writes nothing until A has ended; the file ends as B's output alone.
TEST_F(HeldRun, TwoRunsIntoOneFileTakeTurns) {
  SKIP_WITHOUT_PROC_LOCKS();
  const std::string a_source = noise(20 * BLOCK_BYTES + 7, 53);
  const std::string b_source = noise(9 * BLOCK_BYTES + 5, 54);
  const std::string a_output = output_of(a_source, "a.raw");
  const std::string b_output = output_of(b_source, "b.raw");
  write_file(dir / "a.in", a_source);
  write_file(dir / "b.in", b_source);
  const Outcome outcome = shell(
      "printf old > out.raw && ln out.raw twin.raw && mkfifo feed && "
      "{ \"$VORNIK\" - out.raw 400 14 9 1 < feed & } && a=$! && exec 3> feed && "
      "head -c 30000 a.in >&3 && lock_shown $a holding && "
      "{ \"$VORNIK\" b.in out.raw 400 14 9 1 3>&- & } && b=$! && lock_shown $b waiting && "
      "cp out.raw during.raw && tail -c +30001 a.in >&3 && exec 3>&- && "
      "wait $a && wait $b");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  // While B waited, the file held no more than A's output so far.
  const std::string during = read_file(dir / "during.raw");
  EXPECT_SAME_BYTES(during, a_output.substr(0, during.size()));
  EXPECT_SAME_BYTES(read_file(dir / "out.raw"), b_output);
  EXPECT_SAME_BYTES(read_file(dir / "twin.raw"), b_output);
}

}  // namespace
