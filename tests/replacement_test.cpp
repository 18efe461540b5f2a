// Replacing a destination as others see it: the file a link reached through
// a folder names is the one replaced; its group and its setuid, setgid and
// sticky bits stay; the new file beside it is hidden and readable by its
// owner alone until it takes the old file's mode; and the signals the caller
// set aside stay so: one ignored does not stop the run, and SIGPIPE is as
// the caller had it once a warning is written.
#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"
#include "same_bytes.h"

namespace fs = std::filesystem;

namespace {

// The sanitizers' leak check cannot run under strace.
#define NO_LEAK_CHECK "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "

class Replacement : public ::testing::Test {
 public:
  void SetUp() override {
    write_file(dir / "in.raw", source);
    ASSERT_EQ(run_vornik({(dir / "in.raw").string(), (dir / "expected.raw").string(), "400", "14",
                          "9", "1"})
                  .status,
              0);
    expected = read_file(dir / "expected.raw");
    fs::remove(dir / "expected.raw");
  }

  // A /bin/sh line run in the test's folder; V DEST runs the command from
  // in.raw into DEST.
  Outcome shell(const std::string& line) {
    return run_shell("cd " + shell_word(dir.path()) +
                     " && V() { timeout -k 5 60 \"$VORNIK\" in.raw \"$1\" 400 14 9 1; } && " +
                     line);
  }

  TempDir dir;
  const std::string source = noise(30 * BLOCK_BYTES + 123, 21);
  std::string expected;
};

// A relative link's target is found beside the link, not in the folder the
// command runs in.
TEST_F(Replacement, RelativeLinkThroughAFolderReplacesTheFileBesideIt) {
  SKIP_ON_WINDOWS("no symbolic links made by the shell");
  const Outcome outcome = shell(
      "mkdir sub deeper && printf old > sub/target && printf keep > target && "
      "ln -s target sub/link && ln -s ../sub/link deeper/link2 && V deeper/link2 && "
      "[ \"$(readlink sub/link)\" = target ] && [ \"$(readlink deeper/link2)\" = ../sub/link ] && "
      "[ \"$(cat target)\" = keep ] && [ \"$(ls -A sub | tr '\\n' ' ')\" = 'link target ' ] && "
      "[ \"$(ls -A deeper)\" = link2 ] && "
      "[ \"$(ls -A | tr '\\n' ' ')\" = 'deeper in.raw sub target ' ]");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_SAME_BYTES(read_file(dir / "sub" / "target"), expected);
}

// The mode's top bits are kept with the rest, by the user running the
// tests and, when that is root, by nobody too: the system clears setuid and
// setgid when a user without root's rights writes a file, so those must be
// given back once the new file is written.
void expect_mode_kept(Replacement& test, const std::vector<const char*>& modes) {
  std::vector<std::string> users{""};
#ifndef _WIN32
  std::string why_not;
  const std::string nobody = as_nobody(test.dir.path(), why_not);
  if (!nobody.empty() && why_not.empty()) users.push_back(nobody);
#endif
  for (const std::string& user : users) {
    const std::string who = user.empty() ? "this user" : "nobody";
    for (const char* mode : modes) {
      const Outcome outcome = test.shell(std::string("printf old > out.raw && ") +
                                         (user.empty() ? "" : "chown nobody:nogroup out.raw && ") +
                                         "chmod " + mode + " out.raw && " + user +
                                         "timeout -k 5 60 \"$VORNIK\" in.raw out.raw 400 14 9 1 && "
                                         "[ \"$(stat -c %a out.raw)\" = " +
                                         mode + " ]");
      EXPECT_EQ(outcome.status, 0) << who << ", " << mode << ": " << outcome.errors;
      EXPECT_SAME_BYTES(read_file(test.dir / "out.raw"), test.expected) << who << ", " << mode;
      fs::remove(test.dir / "out.raw");
    }
  }
}

TEST_F(Replacement, StickyBitIsKept) {
  SKIP_ON_WINDOWS("no POSIX modes");
  expect_mode_kept(*this, {"1644", "1600", "1777"});
}

TEST_F(Replacement, SetuidAndSetgidBitsAreKept) {
  SKIP_ON_WINDOWS("no POSIX modes");
  expect_mode_kept(*this, {"4755", "2750", "2770", "6711", "7777"});
}

// A file capability, which the system drops from a file on its first write
// (and which only root may set), is given again once the new file is
// written. Run as nobody, who may not set one, the file is written in place
// (its inode stays) and the write drops it, as for an attribute that cannot
// be kept.
TEST_F(Replacement, FileCapabilityIsKeptByRoot) {
  SKIP_ON_WINDOWS("no file capabilities");
#ifndef _WIN32
  if (!running_as_root()) GTEST_SKIP() << "only root may set a file capability";
  if (!on_path("setcap") || !on_path("getcap")) {
    GTEST_SKIP() << "no setcap and getcap (libcap2-bin) to set and read a capability with";
  }
  const std::string set = "printf old > c.raw && setcap cap_net_raw+ep c.raw && ";
  const Outcome probe = shell(set + "getcap c.raw");
  if (probe.status != 0 || probe.output.find("cap_net_raw") == std::string::npos) {
    GTEST_SKIP() << "this file system keeps no file capability: " << probe.errors;
  }
  Outcome outcome = shell(set + "V c.raw && getcap c.raw");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.output.find("cap_net_raw=ep"), std::string::npos)
      << "root: capability dropped: " << outcome.output;
  EXPECT_SAME_BYTES(read_file(dir / "c.raw"), expected);
  std::string why_not;
  const std::string nobody = as_nobody(dir.path(), why_not);
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  // Given to nobody first: a change of owner drops a capability too.
  outcome = shell(
      "printf old > c.raw && chown nobody:nogroup c.raw && "
      "setcap cap_net_raw+ep c.raw && before=$(stat -c %i c.raw) && " +
      nobody +
      "timeout -k 5 60 \"$VORNIK\" in.raw c.raw 400 14 9 1 && "
      "[ \"$(stat -c %i c.raw)\" = \"$before\" ] && getcap c.raw");
  EXPECT_EQ(outcome.status, 0) << "nobody: " << outcome.errors;
  EXPECT_EQ(outcome.output.find("cap_net_raw"), std::string::npos) << outcome.output;
  EXPECT_SAME_BYTES(read_file(dir / "c.raw"), expected);
#endif
}

// A destination reached through a chain of links is replaced through them
// all, as far as the system itself follows links (40); one more is refused
// with the system's reason, and nothing changes.
TEST_F(Replacement, ChainOfLinksIsFollowedAsFarAsTheSystemFollows) {
  SKIP_ON_WINDOWS("no symbolic links made by the shell");
  for (const int links : {5, 40, 41}) {
    // link1 -> link2 -> ... -> linkN -> target.raw
    const Outcome outcome =
        shell("rm -f link* target.raw && printf old > target.raw && i=1 && while [ $i -lt " +
              std::to_string(links) + " ]; do ln -s link$((i + 1)) link$i; i=$((i + 1)); done && " +
              "ln -s target.raw link" + std::to_string(links) + " && V link1; status=$?; " +
              "[ -L link1 ] && [ -L link" + std::to_string(links) + " ] && ls -A | wc -l && " +
              "exit $status");
    const bool followed = links <= 40;
    EXPECT_EQ(outcome.status, followed ? 0 : 255) << links << " links: " << outcome.errors;
    if (followed) {
      EXPECT_SAME_BYTES(read_file(dir / "target.raw"), expected) << links << " links";
    } else {
      EXPECT_EQ(read_file(dir / "target.raw"), "old");
      EXPECT_NE(outcome.errors.find(reason_words(ELOOP, 1921)), std::string::npos)
          << outcome.errors;
    }
    // in.raw, target.raw and the links: nothing left beside.
    EXPECT_EQ(outcome.output, std::to_string(links + 2) + "\n") << links << " links";
  }
}

// A destination directly in the root folder, as root in a container writes
// it, is made and replaced like any other.
TEST_F(Replacement, DestinationInTheRootFolder) {
  SKIP_ON_WINDOWS("no POSIX root folder");
#ifndef _WIN32
  if (!running_as_root()) GTEST_SKIP() << "only root may write into /";
  const std::string dest = "/vornik-test-" + std::to_string(getpid()) + ".raw";
  for (const char* what : {"new", "replaced"}) {
    const Outcome outcome = run_vornik({(dir / "in.raw").string(), dest, "400", "14", "9", "1"});
    EXPECT_EQ(outcome.status, 0) << what << ": " << outcome.errors;
    EXPECT_SAME_BYTES(read_file(dest), expected) << what;
  }
  fs::remove(dest);
  const Outcome leftovers =
      run_shell("ls -A / | grep 'vornik-test-" + std::to_string(getpid()) + "' || true");
  EXPECT_EQ(leftovers.output, "") << "left in /";
#endif
}

TEST_F(Replacement, GroupThatAloneDiffersIsKept) {
  SKIP_ON_WINDOWS("no POSIX groups");
  if (!running_as_root()) GTEST_SKIP() << "only root may give a file a group it is not in";
  const Outcome outcome = shell(
      "printf old > out.raw && chown 0:23456 out.raw && chmod 2640 out.raw && V out.raw && "
      "[ \"$(stat -c %u:%g:%a out.raw)\" = 0:23456:2640 ]");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_SAME_BYTES(read_file(dir / "out.raw"), expected);
}

// Seen by strace: the new file beside an existing destination is created
// with mode 0600, whatever the umask, before it is given the old file's mode
// (unnamed, on Linux, then linked under a hidden name; else created under
// the hidden name at once, and exclusively, never opening a file that has
// that name already); a new destination's file is created 0666 less the
// umask, as any new file is. On Linux both ways: the file system's, and as
// where it makes no unnamed file.
TEST_F(Replacement, NewFileIsHiddenAndOwnersAloneUntilItTakesTheOldMode) {
  SKIP_WITHOUT_STRACE();
  const struct {
    const char* what;
    const char* setup;
    const char* mode;
  } rows[] = {{"an existing destination", "printf old > out.raw && chmod 644 out.raw", "0600"},
              {"a new destination", ":", "0666"}};
  std::vector<std::string> launchers{""};
#ifdef VORNIK_WITHOUT_UNNAMED_FILES
  launchers.push_back(shell_word(VORNIK_WITHOUT_UNNAMED_FILES) + " ");
#endif
  for (const std::string& launcher : launchers) {
    for (const auto& row : rows) {
      const Outcome outcome = shell(
          std::string(row.setup) +
          " && umask 0 && " NO_LEAK_CHECK
          "timeout -k 5 60 strace -f -qq -o calls -e trace=open,openat,creat,linkat,fchmod,chmod,"
          "fchmodat " +
          launcher + "\"$VORNIK\" in.raw out.raw 400 14 9 1 && cat calls");
      ASSERT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
      EXPECT_SAME_BYTES(read_file(dir / "out.raw"), expected) << row.what;
      // The one call that creates a file, and what comes after it: an unnamed
      // file refused is none.
      const std::string& calls = outcome.output;
      std::size_t created = calls.find("O_TMPFILE");
      const bool refused = created != std::string::npos &&
                           calls.find("EOPNOTSUPP", created) < calls.find('\n', created);
      EXPECT_EQ(refused, !launcher.empty()) << calls;
      const bool unnamed = created != std::string::npos && !refused;
      if (!unnamed) created = calls.find("O_CREAT");
      ASSERT_NE(created, std::string::npos) << row.what << ": no file created\n" << calls;
      EXPECT_EQ(calls.find(unnamed || refused ? "O_TMPFILE" : "O_CREAT", created + 1),
                std::string::npos)
          << row.what << ": more than one file created\n"
          << calls;
      const std::size_t line_start = calls.rfind('\n', created) + 1;
      const std::string call = calls.substr(line_start, calls.find('\n', created) - line_start);
      if (!unnamed) {
        EXPECT_NE(call.find("O_EXCL"), std::string::npos) << call;
        EXPECT_NE(call.find("O_NOFOLLOW"), std::string::npos) << call;
      }
      EXPECT_NE(call.find(std::string(", ") + row.mode + ")"), std::string::npos)
          << row.what << ": created otherwise than " << row.mode << ": " << call;
      // The name it is given: the created one, or the one it is linked under.
      const std::size_t named_at = unnamed ? calls.find("linkat(", created) : line_start;
      ASSERT_NE(named_at, std::string::npos) << row.what << ": never named\n" << calls;
      const std::string naming = calls.substr(named_at, calls.find('\n', named_at) - named_at);
      const std::size_t quote = unnamed ? naming.rfind(".out.raw.vornik-") : naming.find('"') + 1;
      ASSERT_NE(quote, std::string::npos) << naming;
      const std::string name = naming.substr(quote, naming.find('"', quote) - quote);
      const std::string last =
          name.rfind('/') == std::string::npos ? name : name.substr(name.rfind('/') + 1);
      if (std::string(row.mode) == "0600") {
        EXPECT_EQ(last.rfind(".out.raw.vornik-", 0), 0u) << row.what << ": named " << name;
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"calls", "in.raw", "out.raw"}));
      }
      fs::remove(dir / "out.raw");
    }
  }
}

// A signal the caller ignores (nohup, trap '') stays ignored: sent while the
// run waits for more of its source, with the new file beside the
// destination (or, unnamed, open in the folder), it neither stops the run
// nor loses the new file. (No
// timeout around the command here: it would take the signal itself. The
// test's own limit stops the whole line.)
TEST_F(Replacement, IgnoredSignalDoesNotStopTheRun) {
  SKIP_ON_WINDOWS("no POSIX signals");
  for (const char* signal_name : {"HUP", "INT", "TERM", "PIPE", "XFSZ"}) {
    write_file(dir / "out.raw", "old");
    const Outcome outcome = shell(
        std::string("trap '' ") + signal_name + " && rm -f feed && mkfifo feed && "
        "{ \"$VORNIK\" - out.raw 400 14 9 1 < feed & } && pid=$! && "
        "exec 3> feed && head -c 50000 in.raw >&3 && i=0 && "
        "until ls -A | grep -q '^\\.out\\.raw\\.' || "
        "ls -l /proc/$pid/fd 2>/dev/null | grep -q '(deleted)$'; do "
        "[ $i -lt 2000 ] || { echo 'no new file appeared' >&2; break; }; "
        "sleep 0.01; i=$((i + 1)); done && "
        "kill -" + signal_name + " $pid && tail -c +50001 in.raw >&3 && exec 3>&- && wait $pid");
    EXPECT_EQ(outcome.status, 0) << signal_name << ": " << outcome.errors;
    EXPECT_EQ(outcome.errors, "") << signal_name;
    EXPECT_SAME_BYTES(read_file(dir / "out.raw"), expected) << signal_name;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"feed", "in.raw", "out.raw"}))
        << signal_name;
  }
}

// A warning is written with SIGPIPE set aside for the moment; after it the
// caller's default holds again: output into a pipe whose reader has gone
// stops the run by SIGPIPE (141), as it stops any program.
TEST_F(Replacement, SigpipeIsTheCallersAgainAfterAWarning) {
#ifndef SIGPIPE
  GTEST_SKIP() << "no SIGPIPE here";
#else
  write_file(dir / "long.raw", noise(200 * BLOCK_BYTES, 22));
  // A shell started with SIGPIPE ignored cannot set it back, and this test
  // program may ignore it for tests before: the default, for the children.
  const auto before = signal(SIGPIPE, SIG_DFL);
  for (const char* settings : {"400 14 99 1", "1 -5 9 on"}) {
    const Outcome outcome = shell(
        std::string("trap - PIPE && { timeout -k 5 60 \"$VORNIK\" long.raw /dev/stdout ") +
        settings + " 2> warned; echo $? > status; } | head -c 100 > /dev/null");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_NE(read_file(dir / "warned"), "") << settings << ": no warning written";
    EXPECT_EQ(read_file(dir / "status"), std::to_string(128 + SIGPIPE) + "\n") << settings;
  }
  signal(SIGPIPE, before);
#endif
}

}  // namespace
