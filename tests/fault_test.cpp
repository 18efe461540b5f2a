// The command on failing devices, unusable paths, odd sources, broken pipes
// and signals: it must end with 255 (or the signal's status), never report
// success, never hang, never change its source, and never lose an old
// destination: the destination is replaced only by a whole output.
#include <gtest/gtest.h>

#include <signal.h>
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"
#include "same_bytes.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

#ifdef SIGPIPE
constexpr int STOPPED_BY_SIGPIPE = 128 + SIGPIPE;
#else
constexpr int STOPPED_BY_SIGPIPE = -1;  // no such signal, so never a status
#endif
#ifdef SIGXFSZ
constexpr int STOPPED_BY_SIGXFSZ = 128 + SIGXFSZ;
#else
constexpr int STOPPED_BY_SIGXFSZ = -1;
#endif

class Fault : public ::testing::Test {
 protected:
  void SetUp() override { write_file(source_path, source); }

  int run(const fs::path& source_arg, const fs::path& dest) {
    return run_vornik({source_arg.string(), dest.string(), "400", "14", "9", "1"}).status;
  }
  int run_to(const fs::path& dest) { return run(source_path, dest); }

  // A /bin/sh line run in the test's folder; V runs the command from in.raw
  // to out.raw.
  Outcome shell(const std::string& line) {
    return run_shell("cd " + shell_word(dir.path()) +
                     " && V() { timeout -k 5 60 \"$VORNIK\" in.raw out.raw 400 14 9 1; } && " + line);
  }

  // After a run that failed or was stopped: out.raw is as it was before (or
  // still absent) and the folder holds nothing else new.
  void expect_nothing_lost(bool had_old, const std::string& what) {
    if (had_old) {
      EXPECT_SAME_BYTES(read_file(dest_path), old_dest) << what << ": the old destination changed";
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.raw", "out.raw"})) << what;
    } else {
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in.raw"}) << what;
    }
    EXPECT_SAME_BYTES(read_file(source_path), source) << what << ": the source changed";
  }

  TempDir dir;
  const fs::path source_path = dir / "in.raw";
  const fs::path dest_path = dir / "out.raw";
  const std::string source = noise(5 * BLOCK_BYTES + 777, 3);
  const std::string old_dest =
      "old bytes, which a failed run must keep" + noise(40 * BLOCK_BYTES, 5);
};

// Each failure part way through, with an old destination in place and
// without one.
TEST_F(Fault, FailureMidRunLosesNothing) {
  SKIP_ON_WINDOWS("no POSIX shell with ulimit to limit the file size");
  const struct {
    const char* what;
    const char* line;
    int status;
    const char* says;
  } rows[] = {
      // A file size limit makes a write fail part way, as a disk that
      // fills up during the run does.
      {"a disk filling up", "trap '' XFSZ; ulimit -f 20; V", 255, "File too large ("},
      {"a file size limit, SIGXFSZ at its default", "trap - XFSZ; ulimit -f 20; V",
       STOPPED_BY_SIGXFSZ, ""},
  };
  for (const auto& row : rows) {
    for (const bool had_old : {true, false}) {
      if (had_old) write_file(dest_path, old_dest);
      const Outcome outcome = shell(row.line);
      EXPECT_EQ(outcome.status, row.status) << row.what << ": " << outcome.errors;
      EXPECT_NE(outcome.errors.find(row.says), std::string::npos) << row.what << outcome.errors;
      expect_nothing_lost(had_old, row.what);
      fs::remove(dest_path);
    }
  }
}

// The sanitizers' leak check cannot run under strace (ptrace): off there.
#define NO_LEAK_CHECK "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "

// Failures of the system calls themselves, made by strace at the moment
// they matter: the read, the write, the rename of the new file.
TEST_F(Fault, InjectedFailureLosesNothing) {
  SKIP_WITHOUT_STRACE();
  const struct {
    const char* what;
    const char* strace;  // what strace is told
    const char* says;
  } rows[] = {
      {"a read that fails", "-P in.raw -e trace=read -e inject=read:error=EIO",
       "cannot read source \"in.raw\": Input/output error"},
      {"a write that fails", "-e trace=write -e inject=write:error=EIO:when=1",
       "cannot write destination \"out.raw\": Input/output error (0 bytes written)"},
      {"a rename that fails",
       "-e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:error=EXDEV",
       "cannot replace destination \"out.raw\": Invalid cross-device link"},
      // The destination's close is the last before its new file is linked
      // or renamed: counted in a run into a copy of out.raw.
      {"a close of the destination that fails",
       "-e trace=close -e inject=close:error=EIO:when=$(closes_before_rename)",
       "cannot close destination \"out.raw\": Input/output error"},
  };
  const std::string closes_before_rename =
      "closes_before_rename() { { [ ! -e out.raw ] || cp -p out.raw probe.raw; } && "
      NO_LEAK_CHECK "timeout -k 5 60 strace -f -qq -o closes.log "
      "-e trace=close,linkat,rename,renameat,renameat2 \"$VORNIK\" in.raw probe.raw 400 14 9 1 && "
      "awk '/(linkat|rename)/ { print n; exit } /close\\(/ { n++ }' closes.log; "
      "rm -f closes.log probe.raw; }; ";
  for (const auto& row : rows) {
    for (const bool had_old : {true, false}) {
      if (had_old) write_file(dest_path, old_dest);
      const Outcome outcome = shell(closes_before_rename + NO_LEAK_CHECK +
                                    "timeout -k 5 60 strace -f -qq -o /dev/null " + row.strace +
                                    " \"$VORNIK\" in.raw out.raw 400 14 9 1");
      EXPECT_EQ(outcome.status, 255) << row.what << ": " << outcome.errors;
      EXPECT_NE(outcome.errors.find(row.says), std::string::npos) << row.what << outcome.errors;
      expect_nothing_lost(had_old, row.what);
      fs::remove(dest_path);
    }
  }
}

// A signal that arrives while the new file is being put in place (sent by
// strace as the call begins, so held until it returns): the rename
// succeeds, so the run has, and its status says so; the destination holds
// the whole new output and the folder nothing else. Signals that a caller
// rarely ignores, so that each row can fail.
TEST_F(Fault, SignalInsideTheRenameEndsAsTheFileSays) {
  SKIP_WITHOUT_STRACE();
  ASSERT_EQ(run_to(dir / "expected.raw"), 0);
  const std::string expected = read_file(dir / "expected.raw");
  fs::remove(dir / "expected.raw");
  const struct {
    const char* what;
    const char* strace;
  } rows[] = {
      {"SIGTERM inside the rename",
       "-e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:signal=TERM"},
      {"SIGALRM inside the rename",
       "-e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:signal=ALRM"},
      {"SIGUSR2 inside the link of the unnamed new file",
       "-e trace=linkat -e inject=linkat:signal=USR2"},
      {"SIGUSR1 inside the rename", "-e trace=renameat -e inject=renameat:signal=USR1"},
  };
  // And a rename that strace holds for 2 s, with SIGTERM sent from outside
  // once the command (timeout's child strace's child) is seen inside it (its
  // system call, in /proc).
#ifdef SYS_renameat
  const std::string inside_rename = std::to_string(SYS_renameat);
#else
  const std::string inside_rename = "none";  // never seen: the row below fails, naming why
#endif
  const std::string slow_rename =
      "timeout -k 5 60 strace -f -qq -o /dev/null -e trace=renameat "
      "-e inject=renameat:delay_enter=2000000 \"$VORNIK\" in.raw out.raw 400 14 9 1 & s=$!; "
      "kid() { k=$(cat /proc/$1/task/*/children 2>/dev/null); echo ${k%% *}; }; "
      "i=0; while [ $i -lt 600 ]; do c=$(kid \"$(kid $s)\"); "
      "[ -n \"$c\" ] && [ \"$(cut -d' ' -f1 /proc/$c/syscall 2>/dev/null)\" = " +
      inside_rename + " ] && break; i=$((i + 1)); sleep 0.05; done; "
      "[ $i -lt 600 ] || { wait $s; exit 99; }; kill -TERM $c; wait $s";
  for (const auto& row : rows) {
    for (const bool had_old : {true, false}) {
      if (had_old) write_file(dest_path, old_dest);
      const Outcome outcome =
          shell(std::string(NO_LEAK_CHECK) + "timeout -k 5 60 strace -f -qq -o /dev/null " +
                row.strace + " \"$VORNIK\" in.raw out.raw 400 14 9 1");
      EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
      EXPECT_SAME_BYTES(read_file(dest_path), expected) << row.what;
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.raw", "out.raw"}))
          << row.what;
      fs::remove(dest_path);
    }
  }
  write_file(dest_path, old_dest);
  const Outcome slow = shell(NO_LEAK_CHECK + slow_rename);
  EXPECT_NE(slow.status, 99) << "the command was never seen inside the rename";
  EXPECT_EQ(slow.status, 0) << "SIGTERM inside a slow rename: " << slow.errors;
  EXPECT_SAME_BYTES(read_file(dest_path), expected) << "SIGTERM inside a slow rename";
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.raw", "out.raw"}));
}

#ifndef _WIN32
// The signals at their defaults in the command, whatever this test program
// does with them: those that end a process.
constexpr int ENDING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE, SIGXFSZ,
                                  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM};

// Starts the command reading a pipe into `folder`/out.raw, feeds it a few
// blocks, waits (10 s at most) until it has read them all, by which time its
// destination is open and it waits for more, calls `meanwhile`, then sends it
// `signal_number` or, for 0, ends its source. Its exit status, 128 + the
// signal's number when a signal ended it.
int stopped_run(const fs::path& folder, int signal_number,
                const std::function<void()>& meanwhile = {}) {
  int feed[2];
  if (pipe(feed) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, feed[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, feed[0]);
  posix_spawn_file_actions_addclose(&actions, feed[1]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The signals at their defaults, whatever this test program does with them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int s : ENDING_SIGNALS) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const std::string dest = (folder / "out.raw").string();
  std::string words[] = {VORNIK_BIN, "-", dest, "400", "14", "9", "1"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(),
                  words[4].data(), words[5].data(), words[6].data(), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, VORNIK_BIN, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(feed[0]);
  if (failed != 0) {
    close(feed[1]);
    return -1;
  }
  const std::string blocks = noise(3 * BLOCK_BYTES, 7);
  const bool fed = write(feed[1], blocks.data(), blocks.size()) ==
                   static_cast<ssize_t>(blocks.size());
  int unread = -1;
  for (int waited = 0; waited < 1000 && (ioctl(feed[1], FIONREAD, &unread) != 0 || unread > 0);
       ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fed);
  EXPECT_EQ(unread, 0) << "the command did not read what it was fed";
  if (meanwhile) meanwhile();
  if (signal_number != 0) kill(pid, signal_number);
  close(feed[1]);
  // A run that lets the signal by is stopped within the limit, failing the
  // row, rather than waited for without end.
  return wait_child(pid);
}

// Whether the file system of `folder` makes files with no name (Linux's
// O_TMPFILE), which even a kill cannot leave behind.
bool makes_unnamed_files(const fs::path& folder) {
#ifdef O_TMPFILE
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
#else
  static_cast<void>(folder);
  return false;
#endif
}
#endif

// A run stopped by a signal while it writes: the new file goes, the old
// destination stays whole, and the status is the signal's. Every signal
// that ends a process by default, and a kill where the new file has no name.
TEST_F(Fault, StopSignalLosesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: no POSIX signals to send";
#else
  const struct {
    const char* name;
    int number;
  } rows[] = {{"SIGINT", SIGINT},   {"SIGTERM", SIGTERM},     {"SIGHUP", SIGHUP},
              {"SIGPIPE", SIGPIPE}, {"SIGXFSZ", SIGXFSZ},     {"SIGQUIT", SIGQUIT},
              {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2},     {"SIGALRM", SIGALRM},
              {"SIGVTALRM", SIGVTALRM}, {"SIGKILL", SIGKILL}};
  for (const auto& row : rows) {
    if (row.number == SIGKILL && !makes_unnamed_files(dir.path())) {
      std::cout << "skipped as this file system makes no unnamed file: " << row.name << "\n";
      continue;
    }
    for (const bool had_old : {true, false}) {
      if (had_old) write_file(dest_path, old_dest);
      const int status = stopped_run(dir.path(), row.number);
      EXPECT_EQ(status, 128 + row.number) << row.name;
      expect_nothing_lost(had_old, row.name);
      fs::remove(dest_path);
    }
  }
#endif
}

// The destination's folder moved away while the command writes: the run
// ends in the folder where it now is, by its own end or a signal, and leaves
// nothing but its output (or the old file) there, and nothing where the
// folder was.
TEST_F(Fault, MovedFolderKeepsNothingStray) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: no POSIX signals, and an open file's folder cannot move";
#else
  const fs::path before = dir / "before";
  const fs::path after = dir / "after";
  for (const int signal_number : {0, SIGTERM}) {
    for (const bool had_old : {true, false}) {
      fs::create_directory(before);
      if (had_old) write_file(before / "out.raw", old_dest);
      const int status =
          stopped_run(before, signal_number, [&] { fs::rename(before, after); });
      EXPECT_EQ(status, signal_number == 0 ? 0 : 128 + signal_number) << signal_number;
      EXPECT_FALSE(fs::exists(before)) << signal_number;
      const bool kept = had_old || signal_number == 0;
      EXPECT_EQ(names_in(after), kept ? std::vector<std::string>{"out.raw"}
                                      : std::vector<std::string>{})
          << signal_number << (had_old ? ", with an old file" : "");
      if (had_old && signal_number != 0) {
        EXPECT_SAME_BYTES(read_file(after / "out.raw"), old_dest) << "the old file changed";
      }
      if (signal_number == 0) {
        EXPECT_EQ(read_file(after / "out.raw").size(), 3 * BLOCK_BYTES + 2 * BURST_BYTES);
      }
      fs::remove_all(after);
    }
  }
#endif
}

// Runs into one destination at the same time: each replaces it whole, or,
// where it is written in place (it has another hard link), each waits for
// the one before, so what is left is one run's output, never a mix. Each
// reads a pipe that pauses half way, so that all four are writing at once.
TEST_F(Fault, ConcurrentRunsLeaveOneWholeOutput) {
  SKIP_ON_WINDOWS("no POSIX shell to start the runs together");
  write_file(source_path, noise(60 * BLOCK_BYTES, 9));
  std::vector<std::string> outputs;
  for (const char* distort : {"3", "9", "17", "32"}) {
    EXPECT_EQ(run_vornik({source_path.string(), (dir / "one.raw").string(), "400", "14", distort,
                          "1"})
                  .status,
              0);
    outputs.push_back(read_file(dir / "one.raw"));
  }
  fs::remove(dir / "one.raw");
  const struct {
    const char* what;
    const char* setup;
    std::vector<std::string> names;  // what the folder holds afterwards
  } rows[] = {
      {"replaced", ":", {"in.raw", "out.raw"}},
      {"written in place", "ln out.raw hard.raw", {"hard.raw", "in.raw", "out.raw"}},
  };
  for (const auto& row : rows) {
    write_file(dest_path, old_dest);
    const Outcome outcome = shell(
        std::string(row.setup) +
        " && for d in 3 9 17 32; do { head -c 100000 in.raw; sleep 0.5; tail -c +100001 in.raw; "
        "} | timeout -k 5 60 \"$VORNIK\" - out.raw 400 14 $d 1 & pids=\"$pids $!\"; done; "
        "st=0; for p in $pids; do wait $p || st=1; done; exit $st");
    EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), read_file(dest_path)), outputs.end())
        << row.what << ": not the whole output of one run";
    EXPECT_EQ(names_in(dir.path()), row.names) << row.what;
    fs::remove(dest_path);
    fs::remove(dir / "hard.raw");
  }
}

// What others see of a replaced file stays: its mode, owner and group, and a
// link to it stays a link. Where a replacement would change that, the file
// is written in place: another hard link must see the new bytes.
TEST_F(Fault, ReplacingKeepsWhatOthersSee) {
  SKIP_ON_WINDOWS("no POSIX modes, owners or symbolic links to keep");
  ASSERT_EQ(run_to(dir / "expected.raw"), 0);
  const std::string expected = read_file(dir / "expected.raw");
  fs::remove(dir / "expected.raw");
  const struct {
    const char* what;
    const char* setup;  // makes out.raw or the name given to the command
    const char* dest;   // the command's destination
    const char* check;  // a shell test that must hold afterwards
    bool root_only;
    bool acl = false;  // needs setfacl, and a file system with access lists
  } rows[] = {
      {"a mode", "printf old > out.raw && chmod 604 out.raw", "out.raw",
       "[ \"$(stat -c %a out.raw)\" = 604 ]", false},
      {"a new file", ":", "out.raw", "[ \"$(stat -c %a out.raw)\" = 640 ]", false},
      {"a symbolic link", "printf old > out.raw && ln -s out.raw link.raw", "link.raw",
       "[ -L link.raw ] && [ \"$(readlink link.raw)\" = out.raw ]", false},
      {"a dangling symbolic link", "ln -s out.raw link.raw", "link.raw",
       "[ -L link.raw ] && [ -f out.raw ]", false},
      {"another hard link, written in place", "printf old > out.raw && ln out.raw hard.raw",
       "out.raw", "cmp -s out.raw hard.raw && [ \"$(stat -c %h out.raw)\" = 2 ]", false},
      {"another owner and group", "printf old > out.raw && chown 12345:23456 out.raw", "out.raw",
       "[ \"$(stat -c %u:%g out.raw)\" = 12345:23456 ]", true},
      // The group may read only, another user may write: neither changes.
      {"an access list",
       "printf old > out.raw && setfacl -m u:12345:rw,g::r,m::rw out.raw && "
       "getfacl -cp out.raw > acl.before",
       "out.raw", "[ \"$(getfacl -cp out.raw)\" = \"$(cat acl.before)\" ]", false, true},
      // What the folder would give a new file does not widen the old one.
      {"no access list in a folder that gives one",
       "setfacl -d -m u:12345:rw . && printf old > out.raw && setfacl -b out.raw && "
       "chmod 600 out.raw",
       "out.raw",
       "[ -z \"$(getfacl -cps out.raw)\" ] && [ \"$(stat -c %a out.raw)\" = 600 ] && "
       "setfacl -k .",
       false, true},
  };
  const bool has_acl = on_path("setfacl") && on_path("getfacl");
  bool skipped_root_rows = false;
  for (const auto& row : rows) {
    if (row.root_only && !running_as_root()) {
      skipped_root_rows = true;
      continue;
    }
    if (row.acl && !has_acl) {
      std::cout << "skipped as setfacl and getfacl (package acl) are not here: " << row.what
                << "\n";
      continue;
    }
    ASSERT_EQ(shell(row.setup).status, 0) << row.what;
    const Outcome outcome = shell(std::string("umask 027 && timeout -k 5 60 \"$VORNIK\" in.raw ") +
                                  row.dest + " 400 14 9 1 && " + row.check);
    EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_SAME_BYTES(read_file(dest_path), expected) << row.what;
    for (const char* name : {"out.raw", "link.raw", "hard.raw", "acl.before"}) {
      fs::remove(dir / name);
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in.raw"}) << row.what;
  }
  if (skipped_root_rows) {
    GTEST_SKIP() << "the other rows ran; only root may give a file away (another owner and group)";
  }
}

// A name as long as a folder takes, and a path as long as the system opens
// (a shell's ">" writes one of 4095 bytes): the new file, made beside it,
// must be made and put in place too, with an old destination and without.
TEST_F(Fault, LongestNameIsReplaced) {
  SKIP_ON_WINDOWS("paths there are limited far below a long file name");
  ASSERT_EQ(run_to(dir / "expected.raw"), 0);
  const std::string expected = read_file(dir / "expected.raw");
  fs::remove(dir / "expected.raw");
  for (const std::size_t path_bytes : {0u, 4081u, 4095u}) {
    // Folders of 200 characters, then one that leaves a short last name,
    // so that a new name spelt from the whole path would not fit.
    fs::path folder = dir.path();
    std::string name(255, 'n');
    if (path_bytes != 0) {
      fs::remove_all(dir / std::string(200, 'f'));
      const auto left = [&] { return path_bytes - folder.string().size() - 1; };
      while (left() > 221) folder /= std::string(200, 'f');
      if (left() > 22) folder /= std::string(left() - 21, 'f');
      fs::create_directories(folder);
      name.assign(left(), 'n');
    }
    const fs::path dest = folder / name;
    if (path_bytes != 0) {
      ASSERT_EQ(dest.string().size(), path_bytes);
    }
    for (const bool had_old : {true, false}) {
      if (had_old) write_file(dest, old_dest);
      EXPECT_EQ(run_to(dest), 0) << dest.string().size() << " bytes";
      EXPECT_SAME_BYTES(read_file(dest), expected)
          << dest.string().size() << " bytes: not the output";
      EXPECT_EQ(names_in(folder).size(), folder == dir.path() ? 2u : 1u)
          << dest.string().size() << " bytes: something left beside it";
      fs::remove(dest);
    }
  }
}

// An owner or group that cannot be kept (here: the change refused by strace,
// as it is refused to a user who may not give files away), or an access list
// that cannot be set on the new file (refused the same way): written in
// place, so the file keeps its owner, its access list and its index.
TEST_F(Fault, OwnerThatCannotBeKeptIsWrittenInPlace) {
  SKIP_ON_WINDOWS("no POSIX owners");
  SKIP_WITHOUT_STRACE();
  ASSERT_EQ(run_to(dir / "expected.raw"), 0);
  const std::string expected = read_file(dir / "expected.raw");
  fs::remove(dir / "expected.raw");
  const struct {
    const char* what;
    const char* setup;   // run on out.raw
    const char* shows;   // prints what must stay
    const char* strace;  // what strace refuses
    bool root_only;
    bool acl;  // needs setfacl and getfacl
  } rows[] = {
      {"an owner that cannot be kept", "chown 12345:23456 out.raw", "stat -c %i:%u:%g out.raw",
       "-e trace=fchown -e inject=fchown:error=EPERM", true, false},
      {"an access list that cannot be kept", "setfacl -m u:12345:rw,g::r,m::rw out.raw",
       "stat -c %i out.raw && getfacl -cp out.raw",
       "-e trace=fsetxattr -e inject=fsetxattr:error=EPERM", false, true},
  };
  const bool has_acl = on_path("setfacl") && on_path("getfacl");
  for (const auto& row : rows) {
    if (row.root_only && !running_as_root()) {
      std::cout << "skipped as only root may give the old file away: " << row.what << "\n";
      continue;
    }
    if (row.acl && !has_acl) {
      std::cout << "skipped as setfacl and getfacl (package acl) are not here: " << row.what
                << "\n";
      continue;
    }
    write_file(dest_path, old_dest);
    const std::string keeps = std::string("{ ") + row.shows + "; }";
    const Outcome outcome = shell(
        std::string(row.setup) + " && before=$(" + keeps + ") && " NO_LEAK_CHECK
        "timeout -k 5 60 strace -f -qq -o /dev/null " + row.strace +
        " \"$VORNIK\" in.raw out.raw 400 14 9 1 && [ \"$(" + keeps + ")\" = \"$before\" ]");
    EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_SAME_BYTES(read_file(dest_path), expected) << row.what;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.raw", "out.raw"})) << row.what;
    fs::remove(dest_path);
  }
}

// A folder that takes no new file: a new destination fails, and an existing
// writable one is written in place. As root the command runs as nobody, as
// root may write into any folder.
TEST_F(Fault, DestinationInReadOnlyFolderFails) {
  SKIP_ON_WINDOWS("a folder's read-only attribute does not stop new files in it");
#ifndef _WIN32
  const auto run_into = [&](const std::string& dest, const std::string& user) {
    return run_shell("cd " + shell_word(dir.path()) + " && " + user +
                     "timeout -k 5 60 \"$VORNIK\" in.raw " + dest + " 400 14 9 1")
        .status;
  };
  ASSERT_EQ(run_to(dir / "expected.raw"), 0);
  fs::create_directory(dir / "ro");
  write_file(dir / "ro" / "old.raw", "old");
  fs::permissions(dir / "ro" / "old.raw", fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::group_write |
                                              fs::perms::others_read | fs::perms::others_write);
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  std::string why_not;
  const std::string user = as_nobody(dir.path(), why_not);
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  EXPECT_EQ(run_into("ro/out.raw", user), 255);
  EXPECT_EQ(names_in(dir / "ro"), std::vector<std::string>{"old.raw"});
  EXPECT_EQ(run_into("ro/old.raw", user), 0);
  EXPECT_SAME_BYTES(read_file(dir / "ro" / "old.raw"), read_file(dir / "expected.raw"));
  EXPECT_EQ(names_in(dir / "ro"), std::vector<std::string>{"old.raw"});
  EXPECT_SAME_BYTES(read_file(source_path), source);
#endif
}

// As root the command runs as nobody, whom the file's mode stops; under
// wine run by root the case cannot apply.
TEST_F(Fault, ReadOnlyDestinationFailsUnchanged) {
  write_file(dir / "ro.raw", "old");
  fs::permissions(dir / "ro.raw", fs::perms::owner_read);
#ifdef _WIN32
  if (may_write_read_only(dir / "ro.raw")) {
    GTEST_SKIP() << "this user may write a read-only file (wine run by root)";
  }
  EXPECT_EQ(run_to(dir / "ro.raw"), 255);
#else
  std::string why_not;
  const std::string user = as_nobody(dir.path(), why_not);
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  if (user.empty() && may_write_read_only(dir / "ro.raw")) {
    GTEST_SKIP() << "this user may write a read-only file";
  }
  EXPECT_EQ(run_shell("cd " + shell_word(dir.path()) + " && " + user +
                      "timeout -k 5 60 \"$VORNIK\" in.raw ro.raw 400 14 9 1")
                .status,
            255);
#endif
  EXPECT_EQ(read_file(dir / "ro.raw"), "old");
  EXPECT_SAME_BYTES(read_file(source_path), source);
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
    EXPECT_SAME_BYTES(read_file(source_path), source) << dest;
  }
}

// A pipe delivers in pieces and may pause; the command must gather whole
// blocks and treat only the real end as the end, wherever in a block it falls.
TEST_F(Fault, PipeSourceGivesTheSameBytesAsAFile) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: no /dev/stdin, and no way here to see a pipe drained";
#else
  for (const std::size_t length : {1u, 2049u, 4095u, 4097u, 5u * 4096u + 777u}) {
    const std::string part = source.substr(0, length);
    write_file(dir / "part.raw", part);
    ASSERT_EQ(run(dir / "part.raw", dir / "out.raw"), 0);
    const std::string from_file = read_file(dir / "out.raw");
    // The first 1000 bytes are taken before any more is sent, so the command
    // waits with a block half read; then odd-sized pieces make short reads.
    PipedCommand piped({"/dev/stdin", "/dev/stdout", "400", "14", "9", "1"});
    const std::size_t first = std::min<std::size_t>(1000, length);
    ASSERT_TRUE(piped.send(part.substr(0, first))) << length;
    EXPECT_TRUE(piped.wait_until_taken(20000)) << length << ": the first piece was never read";
    for (std::size_t at = first; at < length; at += 999) {
      ASSERT_TRUE(piped.send(part.substr(at, 999))) << length;
    }
    piped.end_input();
    EXPECT_TRUE(piped.receive_until(length + 2 * BURST_BYTES, 20000)) << length;
    EXPECT_EQ(piped.wait(), 0) << length;
    EXPECT_EQ(piped.received().size(), length + 2 * BURST_BYTES) << length;
    EXPECT_EQ(piped.received(), from_file) << length;
  }
#endif
}

// A block's output depends on its own bytes only, and so does the final
// piece's: after k full blocks, a piece of every length up to a block's
// comes out as it does alone, whatever the block before it left behind.
// The bursts at both ends are the same in every run.
TEST_F(Fault, FinalPieceGivesWhatItGivesAlone) {
  const std::string block = noise(BLOCK_BYTES, 21);
  write_file(dir / "block.raw", block);
  ASSERT_EQ(run(dir / "block.raw", dest_path), 0);
  const std::string block_out = read_file(dest_path);
  for (const std::size_t piece : {1u, 2048u, 2049u, 4094u, 4095u}) {
    const std::string tail = noise(piece, 22);
    write_file(dir / "tail.raw", tail);
    ASSERT_EQ(run(dir / "tail.raw", dest_path), 0);
    const std::string tail_out = read_file(dest_path);
    ASSERT_EQ(tail_out.size(), piece + 2 * BURST_BYTES);
    for (const std::size_t blocks : {1u, 3u}) {
      std::string whole;
      for (std::size_t i = 0; i < blocks; ++i) whole += block;
      write_file(dir / "whole.raw", whole + tail);
      ASSERT_EQ(run(dir / "whole.raw", dest_path), 0);
      std::string expected = block_out.substr(0, BURST_BYTES);
      for (std::size_t i = 0; i < blocks; ++i) {
        expected += block_out.substr(BURST_BYTES, BLOCK_BYTES);
      }
      expected += tail_out.substr(BURST_BYTES);
      EXPECT_SAME_BYTES(read_file(dest_path), expected)
          << blocks << " blocks and a piece of " << piece << " bytes";
    }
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
        std::string(ignore_sigpipe ? "trap '' PIPE; " : "") + "{ timeout -k 5 60 \"$VORNIK\" " +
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
  EXPECT_SAME_BYTES(read_file(dir / "long.raw"), noise(200 * BLOCK_BYTES, 6));
}

}  // namespace
