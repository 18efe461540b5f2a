// The command among the caller's streams, as a shell wires them: names that
// alias the source by any route are refused at once and untouched, and
// passed descriptors are used as they stand (offset, append mode, sockets).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "dsp/buffers.h"
#include "platform.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS("no POSIX shell, FIFOs, sockets or /dev/fd names to wire streams with");
    write_file(dir / "s.raw", source);
  }

  // A /bin/sh line run in the test's folder; $S names the source sample.
  Outcome shell(const std::string& line) {
    return run_shell("cd " + shell_word(dir.path()) + " && S=s.raw && " + line);
  }

  // What the command gives for these bytes from a plain file.
  std::string expected_for(const std::string& bytes, const std::string& distort = "9") {
    write_file(dir / "plain.raw", bytes);
    EXPECT_EQ(run_vornik({(dir / "plain.raw").string(), (dir / "plain-out.raw").string(), "400",
                          "14", distort, "1"})
                  .status,
              0);
    return read_file(dir / "plain-out.raw");
  }

  TempDir dir;
  const std::string source = noise(3 * BLOCK_BYTES + 555, 8);
};

// Each row makes the source some way and names it again, by another route,
// as the destination (V SOURCE DEST is the command with its settings). Every
// run must end with 255 at once (timeout turns a hang into 124), write
// nothing, say why, and leave the source as it was. (A file by its own path,
// a link or through .. is Fault.SameFileAsSourceIsRefusedUntouched, which
// runs on every platform.)
TEST_F(Streams, DestinationAliasingTheSourceIsRefusedAtOnce) {
  if (!on_path("timeout")) GTEST_SKIP() << "no timeout on PATH to bound each run with";
  const struct {
    const char* what;
    const char* line;  // V SOURCE DEST runs the command under a timeout
  } rows[] = {
      {"/dev/stdin as both", "printf abc | V /dev/stdin /dev/stdin"},
      {"a pipe's /dev/fd/0", "cat $S | V /dev/stdin /dev/fd/0"},
      {"a pipe and - as both", "cat $S | V - /dev/stdin"},
      {"standard output closed", "cat $S | V /dev/stdin /dev/stdout >&-"},
      // The writer waits in its open until the FIFO is drained afterwards.
      {"a FIFO with a writer",
       "mkfifo f && { cat $S > f & } && V f f; st=$?; cat f >/dev/null; exit $st"},
      {"a link to a FIFO",
       "mkfifo f && ln -s f lf && { cat $S > f & } && V f lf; st=$?; cat f >/dev/null; exit $st"},
      {"a FIFO with no writer", "mkfifo f && V f f"},
      {"the source file on standard output", "V $S - >> s.raw"},
      {"standard input and the path", "V - s.raw < s.raw"},
      {"one file open on both", "V - - <> s.raw 1>&0"},
      {"a passed descriptor", "V $S /dev/fd/3 3>> s.raw"},
      {"one device", "V /dev/null /dev/null"},
  };
  for (const auto& row : rows) {
    const std::string line =
        std::string("V() { timeout 10 \"$VORNIK\" \"$1\" \"$2\" 400 14 9 1; } && ") + row.line;
    const Outcome outcome = shell(line);
    EXPECT_EQ(outcome.status, 255) << row.what << ": " << outcome.errors;
    EXPECT_EQ(outcome.output, "") << row.what;
    EXPECT_EQ(outcome.errors.rfind("vornik: ", 0), 0u) << row.what << ": " << outcome.errors;
    EXPECT_EQ(read_file(dir / "s.raw"), source) << row.what;
    for (const char* name : {"f", "lf"}) fs::remove(dir / name);
  }
}

// A loop device set up over an image: the same block device by two paths.
TEST_F(Streams, OneBlockDeviceAsBothIsRefusedUntouched) {
  if (!running_as_root()) GTEST_SKIP() << "setting up a loop device needs root";
  if (!on_path("losetup")) GTEST_SKIP() << "no losetup on PATH";
  if (!on_path("timeout")) GTEST_SKIP() << "no timeout on PATH to bound the run with";
  write_file(dir / "img.raw", noise(8 * BLOCK_BYTES, 4));
  const Outcome attached = shell("losetup -f --show img.raw");
  if (attached.status != 0) GTEST_SKIP() << "losetup cannot attach here: " << attached.errors;
  const std::string device = attached.output.substr(0, attached.output.find('\n'));
  const Outcome outcome =
      shell("timeout 10 \"$VORNIK\" " + device + " " + device + " 400 14 9 1; st=$?; losetup -d " +
            device + "; exit $st");
  EXPECT_EQ(outcome.status, 255) << outcome.errors;
  EXPECT_EQ(read_file(dir / "img.raw"), noise(8 * BLOCK_BYTES, 4));
}

// Passed descriptors as they stand: the caller's offsets, append mode and
// order of writes hold, and a socket works as a pipe does.
TEST_F(Streams, PassedDescriptorsAreUsedAsTheyStand) {
  const std::string whole = expected_for(source);
  const std::string after_1000 = expected_for(source.substr(1000));
  const struct {
    const char* what;
    const char* line;
    const char* result;  // the file that holds the outcome
    std::string expected;
  } rows[] = {
      {"appended with >>",
       "printf HEADER > o.raw && \"$VORNIK\" $S /dev/stdout 400 14 9 1 >> o.raw", "o.raw",
       "HEADER" + whole},
      {"one redirect shared in order",
       "{ printf PRE; \"$VORNIK\" $S /dev/stdout 400 14 9 1; printf POST; } > o.raw", "o.raw",
       "PRE" + whole + "POST"},
      {"standard input read in part first",
       "{ dd bs=1000 count=1 of=/dev/null status=none; \"$VORNIK\" /dev/stdin o.raw 400 14 9 1; }"
       " < $S",
       "o.raw", after_1000},
      {"- for both ends of pipes", "cat $S | \"$VORNIK\" - - 400 14 9 1 | cat > o.raw", "o.raw",
       whole},
      {"another descriptor, appending",
       "printf X > o.raw && \"$VORNIK\" $S /dev/fd/3 400 14 9 1 3>> o.raw", "o.raw", "X" + whole},
      {"./- is a file named -", "cp $S ./- && \"$VORNIK\" ./- o.raw 400 14 9 1", "o.raw", whole},
      {"a file named - as destination", "\"$VORNIK\" $S ./- 400 14 9 1", "-", whole},
  };
  for (const auto& row : rows) {
    const Outcome outcome = shell(row.line);
    EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_EQ(outcome.errors, "") << row.what;
    EXPECT_EQ(read_file(dir / row.result), row.expected) << row.what;
    fs::remove(dir / row.result);
  }
}

#ifndef _WIN32
TEST_F(Streams, SocketsWorkAsPipesDo) {
  int in[2];
  int out[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, in), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, out), 0);
  ASSERT_EQ(write(in[0], source.data(), source.size()), static_cast<ssize_t>(source.size()));
  shutdown(in[0], SHUT_WR);
  // The shell inherits both sockets and hands one end of each to the command.
  const Outcome outcome = shell("\"$VORNIK\" - - 400 14 9 1 <&" + std::to_string(in[1]) + " >&" +
                                std::to_string(out[1]));
  close(in[0]);
  close(in[1]);
  close(out[1]);
  std::string received;
  char chunk[65536];
  for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) received.append(chunk, got);
  close(out[0]);
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(received, expected_for(source));
}
#endif

// The command never reads its destination, so one it may only write works.
TEST_F(Streams, WriteOnlyDestinationIsWritten) {
  // As root the permission would not be tested: run as nobody then.
  if (running_as_root() && !on_path("setpriv")) {
    GTEST_SKIP() << "running as root, with no setpriv on PATH to run the command as nobody";
  }
  const std::string as_user =
      running_as_root() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(dir / "s.raw", fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read);
  write_file(dir / "wo.raw", "old bytes");
  fs::permissions(dir / "wo.raw",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  const Outcome outcome = shell(as_user + "\"$VORNIK\" $S wo.raw 400 14 9 1");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  fs::permissions(dir / "wo.raw", fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(read_file(dir / "wo.raw"), expected_for(source));
}

TEST_F(Streams, DescriptorsOpenTheWrongWayOrClosedFail) {
  const struct {
    const char* what;
    const char* line;
    const char* says;
  } rows[] = {
      {"a destination open for reading only",
       "touch r.raw && \"$VORNIK\" $S /dev/fd/3 400 14 9 1 3< r.raw",
       "not open for writing"},
      {"a source open for writing only", "\"$VORNIK\" /dev/fd/3 o.raw 400 14 9 1 3> w.raw",
       "not open for reading"},
      {"a descriptor never opened", "\"$VORNIK\" $S /dev/fd/9 400 14 9 1", "Bad file descriptor"},
      {"standard input closed", "\"$VORNIK\" - o.raw 400 14 9 1 <&-", "closed"},
  };
  for (const auto& row : rows) {
    const Outcome outcome = shell(row.line);
    EXPECT_EQ(outcome.status, 255) << row.what;
    EXPECT_NE(outcome.errors.find(row.says), std::string::npos)
        << row.what << ": " << outcome.errors;
    EXPECT_FALSE(fs::exists(dir / "o.raw")) << row.what;
    EXPECT_EQ(read_file(dir / "s.raw"), source) << row.what;
  }
}

// Whatever of descriptors 0, 1 and 2 the caller closed, the sample files
// land elsewhere, so the warning this run prints can never be written into
// one of them.
TEST_F(Streams, ClosedStandardDescriptorsNeverHoldASampleFile) {
  const std::string expected = expected_for(source, "32");
  for (const char* closing : {"<&-", ">&-", "2>&-", ">&- 2>&-", "<&- >&- 2>&-"}) {
    // distort 99 makes the command warn on standard error.
    const Outcome outcome = shell("\"$VORNIK\" $S o.raw 400 14 99 1 " + std::string(closing));
    EXPECT_EQ(outcome.status, 0) << closing;
    EXPECT_EQ(read_file(dir / "o.raw"), expected) << closing;
    EXPECT_EQ(read_file(dir / "s.raw"), source) << closing;
  }
}

}  // namespace
