// The command among the caller's streams, as a shell wires them: names that
// alias the source by any route are refused at once and untouched, and
// passed descriptors are used as they stand (offset, append mode, sockets).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"
#include "same_bytes.h"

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
// as the destination (V SOURCE DEST is the command with its settings): the
// same file, FIFO or pipe, where writing could change or block what is
// read. Every run must end with 255 at once (timeout turns a hang into 124),
// write nothing, say why, and leave the source as it was. (A file by its own path,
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
       "mkfifo f && { cat $S > f & } && V f f; st=$?; timeout -k 5 10 cat f >/dev/null; exit $st"},
      {"a link to a FIFO",
       "mkfifo f && ln -s f lf && { cat $S > f & } && V f lf; st=$?; timeout -k 5 10 cat f >/dev/null;"
       " exit $st"},
      {"a FIFO with no writer", "mkfifo f && V f f"},
      {"the source file on standard output", "V $S - >> s.raw"},
      {"standard input and the path", "V - s.raw < s.raw"},
      {"one file open on both", "V - - <> s.raw 1>&0"},
      {"a passed descriptor", "V $S /dev/fd/3 3>> s.raw"},
      {"a descriptor by /proc", "V $S /proc/self/fd/3 3>> s.raw"},
  };
  for (const auto& row : rows) {
    const std::string line =
        std::string("V() { timeout -k 5 10 \"$VORNIK\" \"$1\" \"$2\" 400 14 9 1; } && ") + row.line;
    const Outcome outcome = shell(line);
    EXPECT_EQ(outcome.status, 255) << row.what << ": " << outcome.errors;
    EXPECT_EQ(outcome.output, "") << row.what;
    EXPECT_EQ(outcome.errors.rfind("vornik: ", 0), 0u) << row.what << ": " << outcome.errors;
    EXPECT_SAME_BYTES(read_file(dir / "s.raw"), source) << row.what;
    for (const char* name : {"f", "lf"}) fs::remove(dir / name);
  }
}

// A loop device set up over an image: the same block device by two paths.
TEST_F(Streams, OneBlockDeviceAsBothIsRefusedUntouched) {
  if (!running_as_root()) GTEST_SKIP() << "setting up a loop device needs root";
  if (!on_path("losetup")) GTEST_SKIP() << "no losetup on PATH";
  if (!on_path("timeout")) GTEST_SKIP() << "no timeout on PATH to bound the run with";
  const std::string image = noise(8 * BLOCK_BYTES, 4);
  write_file(dir / "img.raw", image);
  // A second device, with room for the output, which is another device.
  write_file(dir / "img2.raw", std::string(9 * BLOCK_BYTES, '\0'));
  const Outcome attached = shell("losetup -f --show img.raw && losetup -f --show img2.raw");
  if (attached.status != 0) GTEST_SKIP() << "losetup cannot attach here: " << attached.errors;
  const std::size_t end = attached.output.find('\n');
  const std::string device = attached.output.substr(0, end);
  const std::string other =
      attached.output.substr(end + 1, attached.output.find('\n', end + 1) - end - 1);
  const Outcome same = shell("timeout -k 5 10 \"$VORNIK\" " + device + " " + device + " 400 14 9 1");
  const Outcome two = shell("timeout -k 5 10 \"$VORNIK\" " + device + " " + other + " 400 14 9 1");
  shell("losetup -d " + device + "; losetup -d " + other);
  EXPECT_EQ(same.status, 255) << same.errors;
  EXPECT_SAME_BYTES(read_file(dir / "img.raw"), image);
  EXPECT_EQ(two.status, 0) << "two block devices taken for one: " << two.errors;
  const std::string expected = expected_for(image);
  EXPECT_TRUE(read_file(dir / "img2.raw").substr(0, expected.size()) == expected)
      << "not the expected output on the second device";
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
      // Every spelling of a standard descriptor is the descriptor itself.
      {"/proc/self/fd/1 with >>",
       "printf HEADER > o.raw && \"$VORNIK\" $S /proc/self/fd/1 400 14 9 1 >> o.raw", "o.raw",
       "HEADER" + whole},
      {"/dev//stdout with >>",
       "printf HEADER > o.raw && \"$VORNIK\" $S /dev//stdout 400 14 9 1 >> o.raw", "o.raw",
       "HEADER" + whole},
      {"//dev/stdout in a shared redirect",
       "{ printf PRE; \"$VORNIK\" $S //dev/stdout 400 14 9 1; printf POST; } > o.raw", "o.raw",
       "PRE" + whole + "POST"},
      {"/dev/./fd/1 in a shared redirect",
       "{ printf PRE; \"$VORNIK\" $S /dev/./fd/1 400 14 9 1; printf POST; } > o.raw", "o.raw",
       "PRE" + whole + "POST"},
      {"a link to /dev/stdout",
       "ln -s /dev/stdout out.link && printf HEADER > o.raw && "
       "\"$VORNIK\" $S out.link 400 14 9 1 >> o.raw; st=$?; rm out.link; exit $st",
       "o.raw", "HEADER" + whole},
      {"/dev/stderr with 2>>",
       "printf HEADER > o.raw && \"$VORNIK\" $S /dev/stderr 400 14 9 1 2>> o.raw", "o.raw",
       "HEADER" + whole},
      {"/dev/stdin as a source read in part first",
       "{ dd bs=1000 count=1 of=/dev/null status=none; \"$VORNIK\" /dev/./stdin o.raw 400 14 9 1;"
       " } < $S",
       "o.raw", after_1000},
  };
  for (const auto& row : rows) {
    const Outcome outcome = shell(row.line);
    EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_EQ(outcome.errors, "") << row.what;
    EXPECT_SAME_BYTES(read_file(dir / row.result), row.expected) << row.what;
    fs::remove(dir / row.result);
  }
}

#ifndef _WIN32
// Everything that comes from a descriptor until its end.
std::string read_to_end(int fd) {
  std::string received;
  char chunk[65536];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) received.append(chunk, got);
  return received;
}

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
  const std::string received = read_to_end(out[0]);
  close(out[0]);
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(received, expected_for(source));
}
#endif

// The command never reads its destination, so one it may only write works.
TEST_F(Streams, WriteOnlyDestinationIsWritten) {
  // Root passes every permission check: the command runs without the
  // capabilities that let it, so the file's mode counts. It stays root,
  // which may still reach a build in a private folder such as root's home.
  std::string without_override;
  if (running_as_root()) {
    if (!on_path("setpriv")) {
      GTEST_SKIP() << "running as root, with no setpriv on PATH to drop the capabilities";
    }
    if (run_shell("setpriv --bounding-set=-all --inh-caps=-all true").status != 0) {
      GTEST_SKIP() << "running as root, and setpriv cannot drop the capabilities here";
    }
    without_override = "setpriv --bounding-set=-all --inh-caps=-all ";
  }
  write_file(dir / "wo.raw", "old bytes");
  fs::permissions(dir / "wo.raw",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  const Outcome outcome = shell(without_override + "\"$VORNIK\" $S wo.raw 400 14 9 1");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(fs::status(dir / "wo.raw").permissions() & fs::perms::all,
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  fs::permissions(dir / "wo.raw", fs::perms::owner_read, fs::perm_options::add);
  EXPECT_SAME_BYTES(read_file(dir / "wo.raw"), expected_for(source));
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
      {"a descriptor never opened", "\"$VORNIK\" $S /dev/fd/9 400 14 9 1 9>&-",
       "descriptor 9 is closed"},
      // The command's own source lands on 3: that is not the caller's.
      {"descriptor 3 not passed", "\"$VORNIK\" $S /dev/fd/3 400 14 9 1 3>&-",
       "descriptor 3 is closed"},
      {"descriptor 3 not passed, by /proc", "\"$VORNIK\" $S /proc/self/fd/3 400 14 9 1 3>&-",
       "descriptor 3 is closed"},
      // The system spells descriptors without a leading zero.
      {"a leading zero", "\"$VORNIK\" $S /dev/fd/03 400 14 9 1 3>> x.raw",
       "No such file or directory"},
      {"standard input closed", "\"$VORNIK\" - o.raw 400 14 9 1 <&-", "closed"},
      {"standard output closed", "\"$VORNIK\" $S - 400 14 9 1 >&-", "descriptor 1 is closed"},
  };
  for (const auto& row : rows) {
    const Outcome outcome = shell(row.line);
    EXPECT_EQ(outcome.status, 255) << row.what;
    EXPECT_NE(outcome.errors.find(row.says), std::string::npos)
        << row.what << ": " << outcome.errors;
    EXPECT_FALSE(fs::exists(dir / "o.raw")) << row.what;
    EXPECT_SAME_BYTES(read_file(dir / "s.raw"), source) << row.what;
    if (fs::exists(dir / "x.raw")) {
      EXPECT_EQ(read_file(dir / "x.raw"), "") << row.what;
    }
  }
}

// Whatever of descriptors 0, 1 and 2 the caller closed, the sample files
// land elsewhere, so the warning this run prints can never be written into
// one of them.
TEST_F(Streams, ClosedStandardDescriptorsNeverHoldASampleFile) {
  const std::string expected = expected_for(source, "32");
  const struct {
    const char* source;  // the source argument and its redirect
    const char* closing;
  } rows[] = {
      {"$S", "<&-"},           {"$S", ">&-"},           {"$S", "2>&-"},
      {"$S", ">&- 2>&-"},      {"$S", "<&- >&- 2>&-"},
      // Standard input is the source: the destination would take 2.
      {"- < s.raw", "2>&-"},   {"- < s.raw", ">&- 2>&-"},
  };
  for (const auto& row : rows) {
    // distort 99 makes the command warn on standard error.
    const Outcome outcome = shell("\"$VORNIK\" " + std::string(row.source) + " o.raw 400 14 99 1 " +
                                  row.closing);
    const std::string what = std::string(row.source) + " " + row.closing;
    EXPECT_EQ(outcome.status, 0) << what;
    EXPECT_SAME_BYTES(read_file(dir / "o.raw"), expected) << what;
    EXPECT_SAME_BYTES(read_file(dir / "s.raw"), source) << what;
  }
  // A message after the destination is open: the source's second read made
  // to fail by strace, with the destination written in place (it has another
  // link) and standard input the source, so that the destination would take
  // descriptor 2. The first read, which tells a WAV from raw samples, comes
  // before the destination is opened.
  if (VORNIK_EMULATED) {
    GTEST_SKIP() << "the rows above ran; no late read failure: strace would see the "
                    "emulator's system calls";
  }
  if (!on_path("strace")) {
    GTEST_SKIP() << "the rows above ran; no strace to make a read fail part way";
  }
  const Outcome failed = shell(
      "printf old > h.raw && ln h.raw h2.raw && "
      "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 timeout -k 5 60 "
      "strace -f -qq -o /dev/null -P s.raw -e trace=read -e inject=read:error=EIO:when=2 "
      "sh -c 'exec 2>&-; exec \"$VORNIK\" - h.raw 400 14 9 1 < s.raw'");
  EXPECT_EQ(failed.status, 255) << failed.errors;
  const std::string held = read_file(dir / "h.raw");
  EXPECT_NE(held, "old") << "the destination was not written in place";
  EXPECT_EQ(held.find("vornik"), std::string::npos) << held;
}

#ifndef _WIN32
// A socket reads and writes apart, and so does a character device: the
// same one may be both ends.
TEST_F(Streams, OneSocketOrCharacterDeviceMayBeBothEnds) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  ASSERT_EQ(write(ends[0], source.data(), source.size()), static_cast<ssize_t>(source.size()));
  shutdown(ends[0], SHUT_WR);
  // One socket as standard input and output, as an inetd-style server has it.
  const Outcome outcome = shell("timeout -k 5 10 \"$VORNIK\" - - 400 14 9 1 <&" +
                                std::to_string(ends[1]) + " >&" + std::to_string(ends[1]));
  close(ends[1]);
  const std::string received = read_to_end(ends[0]);
  close(ends[0]);
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_TRUE(received == expected_for(source)) << "not the expected output";

  const Outcome null_device = shell("timeout -k 5 10 \"$VORNIK\" /dev/null /dev/null 400 14 9 1");
  EXPECT_EQ(null_device.status, 0) << null_device.errors;
}

// Device nodes are the device they name, whatever file system holds the
// node: two nodes of one block device are one object, of one character
// device they may be both ends.
TEST_F(Streams, DeviceNodesAreTheDeviceTheyName) {
  if (!running_as_root()) GTEST_SKIP() << "making device nodes needs root";
  TempDir elsewhere;  // another file system where /dev/shm is one
  const fs::path other = fs::exists("/dev/shm") ? fs::path("/dev/shm") : elsewhere.path();
  const std::string node = (other / ("vornik-node-" + std::to_string(getpid()))).string();
  const struct {
    const char* what;
    const char* kind;  // mknod's b or c
    int status;
    const char* says;
  } rows[] = {
      // An unused loop device's number: never opened, as the two are one.
      {"one block device by two nodes", "b 7 250", 255, "is the source"},
      {"one character device by two nodes", "c 1 3", 0, ""},  // the null device
  };
  for (const auto& row : rows) {
    const Outcome made = shell(std::string("mknod a.node ") + row.kind + " && mknod " +
                               shell_word(node) + " " + row.kind);
    ASSERT_EQ(made.status, 0) << made.errors;
    const Outcome outcome =
        shell("timeout -k 5 10 \"$VORNIK\" a.node " + shell_word(node) + " 400 14 9 1");
    fs::remove(node);
    fs::remove(dir / "a.node");
    EXPECT_EQ(outcome.status, row.status) << row.what << ": " << outcome.errors;
    EXPECT_NE(outcome.errors.find(row.says), std::string::npos) << row.what << ": "
                                                                 << outcome.errors;
  }
}

// Two files on two file systems may have one index number (the first file
// of any two fresh tmpfs mounts does): they are two files, and one may be
// the source, the other the destination. Mounted in a mount namespace of
// this user's own, where the system allows one.
TEST_F(Streams, OneIndexOnTwoVolumesIsTwoFiles) {
  if (!on_path("unshare")) GTEST_SKIP() << "no unshare to mount two tmpfs with";
  const std::string expected = expected_for(source);
  const Outcome outcome = shell(
      "mkdir a b && timeout -k 5 60 unshare --mount --map-root-user sh -c '"
      "mount -t tmpfs none a && mount -t tmpfs none b || exit 77; "
      "cp s.raw a/in.raw && printf old > b/out.raw && "
      "[ \"$(stat -c %i a/in.raw)\" = \"$(stat -c %i b/out.raw)\" ] || exit 78; "
      "timeout -k 5 60 \"$VORNIK\" a/in.raw b/out.raw 400 14 9 1 && cat b/out.raw'");
  if (outcome.status == 77 || (outcome.status == 1 && outcome.output.empty() &&
                               outcome.errors.find("unshare") != std::string::npos)) {
    GTEST_SKIP() << "no mount namespace or tmpfs for this user here: " << outcome.errors;
  }
  if (outcome.status == 78) GTEST_SKIP() << "the two first files got different index numbers";
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_SAME_BYTES(outcome.output, expected) << outcome.output.size() << " bytes";
}

// A message that cannot be written is dropped: the run goes on and the
// destination is whole. `timeout` turns a write retried for ever into 124.
TEST_F(Streams, MessagesThatCannotBeWrittenCostNothing) {
  const std::string expected = expected_for(source, "32");
  const struct {
    const char* what;
    const char* line;  // W runs the command with a warning into keep.raw
  } rows[] = {
      {"standard error closed", "W 2>&-"},
      {"standard error full", "W 2>/dev/full"},
      {"standard error a pipe whose reader has gone",
       "{ gone; W; echo $? > status; } 2>&1 | (exec 0<&-; : > closed); exit $(cat status)"},
      {"the same with SIGPIPE ignored",
       "trap '' PIPE; { gone; W; echo $? > status; } 2>&1 | (exec 0<&-; : > closed);"
       " exit $(cat status)"},
  };
  for (const auto& row : rows) {
    write_file(dir / "keep.raw", "old bytes");
    fs::remove(dir / "closed");
    // gone waits (10 s at most) until the reader has closed its end.
    const Outcome outcome = shell(
        std::string("W() { timeout -k 5 10 \"$VORNIK\" $S keep.raw 400 14 99 1; } && "
                    "gone() { i=0; until [ -e closed ] || [ $i -ge 1000 ]; do sleep 0.01; "
                    "i=$((i + 1)); done; } && ") +
        row.line);
    EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_SAME_BYTES(read_file(dir / "keep.raw"), expected) << row.what;
  }
}

// The warnings about the settings come before the destination is opened or
// created: a FIFO as destination waits in its open for a reader, and the
// warning must be out by then (checked for 10 s at most).
TEST_F(Streams, WarningsComeBeforeTheDestinationIsOpened) {
  const Outcome outcome = shell(
      "mkfifo f && { timeout -k 5 20 \"$VORNIK\" $S f 400 14 99 1 2> err & } && i=0 && "
      "while [ ! -s err ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done; "
      "[ -s err ]; told=$?; timeout -k 5 10 cat f > o.raw; wait; exit $told");
  EXPECT_EQ(outcome.status, 0) << "no warning while the destination waited for a reader";
  EXPECT_SAME_BYTES(read_file(dir / "o.raw"), expected_for(source, "32"));
}

// Once a write has failed the run ends: a live source is not read again,
// so what it holds stays for the next reader. Only the first 12 bytes, which
// tell a WAV from raw samples, are read before the first write.
TEST_F(Streams, FailedWriteLeavesALiveSourceUnread) {
  const Outcome outcome = shell(
      "head -c 5000 $S | { timeout -k 5 10 \"$VORNIK\" - /dev/full 400 14 9 1; echo \" $?\"; wc -c; }");
  EXPECT_EQ(outcome.output, " 255\n4988\n") << outcome.errors;
}

// Starts the command with `in` as its standard input and `out` as its
// standard output, and no other descriptor of this program. Its process id,
// or -1.
pid_t start_command(const std::vector<std::string>& args, int in, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  std::vector<std::string> words{VORNIK_BIN};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, VORNIK_BIN, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

// Whether `pid` is asleep, waiting for something (its state in
// /proc/PID/stat is S); nullopt where the system does not say.
std::optional<bool> asleep(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= line.size()) return std::nullopt;
  return line[name_end + 2] == 'S';
}

// Waits (20 s at most) until `ready` holds, trying it every few ms.
template <typename Ready>
bool wait_for(Ready ready) {
  for (int tries = 0; tries < 4000; ++tries) {
    if (ready()) return true;
    poll(nullptr, 0, 5);
  }
  return false;
}

// A non-blocking descriptor, as a program that shares it may leave it, is
// waited on: the run neither fails nor loses a byte. The test starts
// feeding the command only once it waits for input (asleep, before any
// byte was there to read), and starts draining it only once its output has
// filled the pipe, in one thread (an emulated process may hang starting a
// program while threads run).
TEST_F(Streams, NonBlockingDescriptorsAreWaitedOn) {
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  for (const int fd : {in[0], out[1]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  // The test's own ends stay out of the command, so that its input ends.
  for (const int fd : {in[1], out[0]}) fcntl(fd, F_SETFD, FD_CLOEXEC);
#ifdef F_SETPIPE_SZ
  fcntl(out[1], F_SETPIPE_SZ, 4096);  // the smallest, so that writes must wait
#endif
  const pid_t pid = start_command({"-", "-", "400", "14", "9", "1"}, in[0], out[1]);
  close(in[0]);
  close(out[1]);
  ASSERT_GT(pid, 0);
  // A command that ends early must fail the feeding, not stop the test.
  signal(SIGPIPE, SIG_IGN);
  std::string received;
  // Reads what has come until `total` bytes are in, the output ends, or 20 s
  // pass with nothing new, so that a command that waits for ever fails the
  // test rather than hanging it.
  const auto receive_until = [&](std::size_t total) {
    char chunk[1000];
    while (received.size() < total) {
      pollfd ready{out[0], POLLIN, 0};
      if (poll(&ready, 1, 20000) <= 0) return;
      const ssize_t got = read(out[0], chunk, sizeof chunk);
      if (got <= 0) return;
      received.append(chunk, static_cast<std::size_t>(got));
    }
  };
  // The command's first read, of the bytes that tell a WAV from raw samples,
  // finds nothing to read.
  if (!asleep(pid)) {
    kill(pid, SIGKILL);
    wait_child(pid);
    GTEST_SKIP() << "no /proc/PID/stat to tell when the command waits for input";
  }
  EXPECT_TRUE(wait_for([&] { return asleep(pid).value_or(false); }))
      << "the command never waited for input";
  const bool fed =
      write(in[1], source.data(), source.size()) == static_cast<ssize_t>(source.size());
  close(in[1]);
  // Its output then fills the small pipe before anything is read: the
  // command, whose input is all there, is asleep with output in the pipe.
  EXPECT_TRUE(wait_for([&] {
    int queued = 0;
    return ioctl(out[0], FIONREAD, &queued) == 0 && queued > 0 && asleep(pid).value_or(false);
  })) << "the output never filled the pipe";
  receive_until(source.size() + 3000 + 1);
  close(out[0]);
  EXPECT_TRUE(fed);
  EXPECT_EQ(wait_child(pid), 0);
  EXPECT_TRUE(received == expected_for(source)) << received.size() << " bytes received";
}

// A terminal as the source: what is typed, then one Ctrl-D, is the whole
// source, however few bytes came before it (the first 12 tell a WAV from raw
// samples). The end is typed once; should the command still run 30 s later,
// a second one lets it end, and the test fails.
TEST_F(Streams, TerminalSourceEndsAtOneEndOfFile) {
  for (const std::string& typed :
       std::vector<std::string>{"abc\n", "", std::string(10, 'x') + "\n", "a few words\n"}) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int typed_into = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(typed_into, 0);
    const int out = open((dir / "out.raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = start_command({"-", "-", "400", "14", "9", "1"}, typed_into, out);
    close(typed_into);
    close(out);
    ASSERT_GT(pid, 0);
    const std::string keys = typed + "\x04";  // Ctrl-D: the terminal's end of file
    EXPECT_EQ(write(terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 300 && !ended; ++waited) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) poll(nullptr, 0, 100);
    }
    EXPECT_TRUE(ended) << typed.size() << " bytes typed: still reading after one end of file";
    if (!ended) {
      EXPECT_EQ(write(terminal, "\x04", 1), 1);
      for (int waited = 0; waited < 100 && waitpid(pid, &status, WNOHANG) != pid; ++waited) {
        poll(nullptr, 0, 100);
      }
      kill(pid, SIGKILL);  // nothing, when it has ended
      waitpid(pid, &status, 0);
    }
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_SAME_BYTES(read_file(dir / "out.raw"), expected_for(typed)) << typed.size() << " bytes";
  }
}

// With no null device at all (a bare container or chroot), closed standard
// descriptors are still filled with something that holds no sample.
TEST_F(Streams, ClosedDescriptorsWithNoNullDeviceNeverHoldASampleFile) {
  std::string unshare;
  for (const char* how : {"unshare -m", "unshare -r -m"}) {
    if (run_shell(std::string(how) + " sh -c 'mount -t tmpfs tmpfs /dev' 2>/dev/null").status ==
        0) {
      unshare = how;
      break;
    }
  }
  if (unshare.empty()) GTEST_SKIP() << "no mount namespace to hide /dev in (unshare -m refused)";
  const std::string expected = expected_for(source, "32");
  // T runs the command under a timeout.
  for (const char* run : {"T s.raw o.raw 400 14 99 1 2>&-",
                          "T - o.raw 400 14 99 1 < s.raw 2>&-",
                          "T - o.raw 400 14 99 1 < s.raw >&- 2>&-",
                          "T s.raw o.raw 400 14 99 1 <&- >&- 2>&-",
                          // The banner and its message go nowhere, and the
                          // status is still the usage one.
                          "T s.raw o.raw 400 14 99 <&- >&- 2>&-; [ $? = 1 ] && "
                          "T s.raw o.raw 400 14 99 1 >&- 2>&-",
                          // A message after the destination is open, which
                          // would take descriptor 2: a read that fails, the
                          // destination written in place (another link).
                          "printf old > o.raw && ln o.raw o2.raw && "
                          "{ T - o.raw 400 14 9 1 < /proc/self/mem 2>&-; [ $? = 255 ]; } && "
                          "! grep -q vornik o.raw && T s.raw o.raw 400 14 99 1 2>&-"}) {
    // An empty /dev: no null device, no /dev/fd.
    const Outcome outcome = shell(unshare + " sh -c 'mount -t tmpfs tmpfs /dev && " +
                                  "T() { timeout -k 5 10 \"$VORNIK\" \"$@\"; } && " + run + "'");
    EXPECT_EQ(outcome.status, 0) << run << ": " << outcome.errors;
    EXPECT_SAME_BYTES(read_file(dir / "o.raw"), expected) << run;
    fs::remove(dir / "o.raw");
    fs::remove(dir / "o2.raw");
  }
}

// The command runs where ls runs: in a stack of 24 KiB, on the path it
// picks for this processor, ending with its own status rather than a crash
// (139). SmallStack.EveryPathRunsInA24KiBStack forces each path in turn.
TEST_F(Streams, BestPathRunsInA24KiBStack) {
  if (VORNIK_EMULATED) GTEST_SKIP() << "the stack limit would bind the emulator, not the command";
#ifdef VORNIK_STACK_HEAVY
  GTEST_SKIP() << VORNIK_STACK_HEAVY;
#endif
  const struct {
    const char* what;
    const char* line;  // V runs the command with a stack of 24 KiB
    int status;
  } rows[] = {
      {"the banner", "V $S o.raw 400 14 9", 1},
      {"a new file", "V $S o.raw 400 14 9 1", 0},
      {"a file replaced", "V $S o.raw 400 14 9 1", 0},
      {"settings that warn", "V $S o.raw 1 -5 99 on", 0},
      {"a symbolic link replaced", "ln -sf o.raw l.raw && V $S l.raw 400 14 9 1", 0},
      {"a hard link written in place", "ln -f o.raw h.raw && V $S o.raw 400 14 9 1", 0},
      {"pipes at both ends", "cat $S | V - - 400 14 9 1 | cat > p.raw", 0},
      {"a spelling of standard output", "V $S /dev//stdout 400 14 9 1 >> p.raw", 0},
      {"standard error closed", "V $S o.raw 400 14 99 1 2>&-", 0},
      {"a missing source", "V missing.raw o.raw 400 14 9 1", 255},
      {"the source as destination", "V $S s.raw 400 14 9 1", 255},
      {"a descriptor not passed", "V $S /dev/fd/5 400 14 9 1 5>&-", 255},
      {"a write that fails", "V $S /dev/full 400 14 9 1", 255},
      {"a read that fails", "V /proc/self/mem o.raw 400 14 9 1", 255},
  };
  for (const auto& row : rows) {
    const Outcome outcome = shell(
        std::string("V() { (ulimit -s 24 && exec timeout -k 5 10 \"$VORNIK\" \"$@\"); } && ") +
        row.line);
    EXPECT_EQ(outcome.status, row.status) << row.what << ": " << outcome.errors;
  }
}
#endif

}  // namespace
