// Replacing a destination as others see it: the file a link reached through
// a folder names is the one replaced; its group and its setuid, setgid and
// sticky bits stay; the new file beside it is hidden and readable by its
// owner alone until it takes the old file's mode; and the signals the caller
// set aside stay so: one ignored does not stop the run, and SIGPIPE is as
// the caller had it once a warning is written.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"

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
  SKIP_ON_WINDOWS("the links are made with ln in a POSIX shell line, and wine makes none "
                  "(its CreateSymbolicLinkW succeeds and makes nothing)");
  const Outcome outcome = shell(
      "mkdir sub deeper && printf old > sub/target && printf keep > target && "
      "ln -s target sub/link && ln -s ../sub/link deeper/link2 && V deeper/link2 && "
      "[ \"$(readlink sub/link)\" = target ] && [ \"$(readlink deeper/link2)\" = ../sub/link ] && "
      "[ \"$(cat target)\" = keep ] && [ \"$(ls -A sub | tr '\\n' ' ')\" = 'link target ' ] && "
      "[ \"$(ls -A deeper)\" = link2 ] && "
      "[ \"$(ls -A | tr '\\n' ' ')\" = 'deeper in.raw sub target ' ]");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_TRUE(read_file(dir / "sub" / "target") == expected) << "not the output";
}

// The mode's top bits are kept with the rest: the sticky bit for anyone.
// As root, setuid and setgid and the group when it alone differs from the
// new file's. (For another user the system clears setuid and setgid when
// the new file is written after it took the old mode, so those rows would
// fail there today; they wait for the mode to be set once the file is
// written.)
void expect_mode_kept(Replacement& test, const char* mode) {
  const Outcome outcome = test.shell(std::string("printf old > out.raw && chmod ") + mode +
                                     " out.raw && V out.raw && [ \"$(stat -c %a out.raw)\" = " +
                                     mode + " ]");
  EXPECT_EQ(outcome.status, 0) << mode << ": " << outcome.errors;
  EXPECT_TRUE(read_file(test.dir / "out.raw") == test.expected) << mode << ": not the output";
  fs::remove(test.dir / "out.raw");
}

TEST_F(Replacement, StickyBitIsKept) {
  SKIP_ON_WINDOWS("no POSIX modes");
  for (const char* mode : {"1644", "1600", "1777"}) expect_mode_kept(*this, mode);
}

// For a user other than root the system clears setuid and setgid when a
// file is written: they are given back before the new file takes the old
// one's place.
TEST_F(Replacement, SetuidAndSetgidBitsAreKept) {
  SKIP_ON_WINDOWS("no POSIX modes");
  for (const char* mode : {"4755", "2750", "6711", "7777"}) expect_mode_kept(*this, mode);
}

TEST_F(Replacement, GroupThatAloneDiffersIsKept) {
  SKIP_ON_WINDOWS("no POSIX groups");
  if (!running_as_root()) GTEST_SKIP() << "only root may give a file a group it is not in";
  const Outcome outcome = shell(
      "printf old > out.raw && chown 0:23456 out.raw && chmod 2640 out.raw && V out.raw && "
      "[ \"$(stat -c %u:%g:%a out.raw)\" = 0:23456:2640 ]");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_TRUE(read_file(dir / "out.raw") == expected) << "not the output";
}

// Seen by strace: the new file beside an existing destination is created
// with mode 0600, whatever the umask, before it is given the old file's mode
// (unnamed, on Linux, then linked under a hidden name; else created under
// the hidden name at once); a new destination's file is created 0666 less
// the umask, as any new file is.
TEST_F(Replacement, NewFileIsHiddenAndOwnersAloneUntilItTakesTheOldMode) {
  SKIP_WITHOUT_STRACE();
  const struct {
    const char* what;
    const char* setup;
    const char* mode;
  } rows[] = {{"an existing destination", "printf old > out.raw && chmod 644 out.raw", "0600"},
              {"a new destination", ":", "0666"}};
  for (const auto& row : rows) {
    const Outcome outcome = shell(
        std::string(row.setup) + " && umask 0 && " NO_LEAK_CHECK
        "timeout -k 5 60 strace -f -qq -o calls -e trace=open,openat,creat,linkat,fchmod,chmod,"
        "fchmodat \"$VORNIK\" in.raw out.raw 400 14 9 1 && cat calls");
    ASSERT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_TRUE(read_file(dir / "out.raw") == expected) << row.what << ": not the output";
    // The one call that creates a file, and what comes after it.
    const std::string& calls = outcome.output;
    std::size_t created = calls.find("O_TMPFILE");
    const bool unnamed = created != std::string::npos;
    if (!unnamed) created = calls.find("O_CREAT");
    ASSERT_NE(created, std::string::npos) << row.what << ": no file created\n" << calls;
    EXPECT_EQ(calls.find(unnamed ? "O_TMPFILE" : "O_CREAT", created + 1), std::string::npos)
        << row.what << ": more than one file created\n" << calls;
    const std::size_t line_start = calls.rfind('\n', created) + 1;
    const std::string call = calls.substr(line_start, calls.find('\n', created) - line_start);
    if (!unnamed) {
      EXPECT_NE(call.find("O_EXCL"), std::string::npos) << call;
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
    EXPECT_TRUE(read_file(dir / "out.raw") == expected) << signal_name << ": not the output";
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
