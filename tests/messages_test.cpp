// What the command tells the user on standard error: one line for each
// failure, naming the file and the system's reason, and one for each setting
// it reads otherwise than written; nothing at all for a clean run. Standard
// output and the exit status stay what they are without the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform.h"
#include "process.h"
#include "same_bytes.h"

namespace fs = std::filesystem;

namespace {

enum class Shows { nothing, banner, samples };
// What the test's folder holds afterwards: the new o.raw, or nothing new.
enum class Leaves { output, nothing_new };

struct Row {
  const char* what;
  std::vector<std::string> args;  // "@" at the start of a word stands for the test's folder
  int status;
  Shows output;
  std::vector<std::string> says;  // words the standard error line holds; none: it is empty
  Leaves leaves;
};

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir / "s.raw", source);
    fs::create_directory(dir / "folder");
  }

  Outcome run(const std::vector<std::string>& words) {
    std::vector<std::string> args;
    for (const std::string& w : words) {
      args.push_back(w.rfind('@', 0) == 0 ? (dir / w.substr(1)).string() : w);
    }
    return run_vornik(args);
  }

  TempDir dir;
  const std::string source = noise(2 * 4096 + 99, 12);
};

// A failure must also leave the source as it was and create nothing: no
// destination, nothing in a folder named.
TEST_F(Messages, EachFailureAndEachOddSettingIsToldOnStandardError) {
  const std::vector<std::string> usual{"400", "14", "9", "1"};
  const auto with = [&](std::vector<std::string> files, std::vector<std::string> settings) {
    files.insert(files.end(), settings.begin(), settings.end());
    return files;
  };
  // The reasons, in the system's own words (Windows error numbers beside).
  const std::string not_found = reason_words(ENOENT, 2);
  const std::string path_not_found = reason_words(ENOENT, 3);
  std::vector<Row> rows = {
      {"a clean run", with({"@s.raw", "@o.raw"}, usual), 0, Shows::nothing, {}, Leaves::output},
      {"a clean run to standard output", with({"@s.raw", "-"}, usual), 0, Shows::samples, {},
       Leaves::nothing_new},
      {"plain edges of every range", with({"@s.raw", "@o.raw"}, {"1000", "1", "32", "-7"}), 0,
       Shows::nothing, {}, Leaves::output},
      {"five arguments", {"@s.raw", "@o.raw", "400", "14", "9"}, 1, Shows::banner,
       {"5 arguments given", "6 are needed"}, Leaves::nothing_new},
      {"seven arguments", with({"@s.raw", "@o.raw"}, {"400", "14", "9", "1", "x"}), 1,
       Shows::banner, {"7 arguments given", "6 are needed"}, Leaves::nothing_new},
      {"no arguments", {}, 1, Shows::banner, {"0 arguments given"}, Leaves::nothing_new},
      {"a missing source", with({"@missing.raw", "@o.raw"}, usual), 255, Shows::nothing,
       {"cannot open source", "missing.raw", not_found}, Leaves::nothing_new},
      {"a folder as source", with({"@folder", "@o.raw"}, usual), 255, Shows::nothing,
       {"cannot open source", "folder", "Is a directory"}, Leaves::nothing_new},
      {"a destination in a missing folder", with({"@s.raw", "@nowhere/o.raw"}, usual), 255,
       Shows::nothing, {"cannot open destination", "nowhere/o.raw", path_not_found},
       Leaves::nothing_new},
      {"a folder as destination", with({"@s.raw", "@folder"}, usual), 255, Shows::nothing,
       {"cannot open destination", "folder", "Is a directory"}, Leaves::nothing_new},
      {"the test's folder as destination", with({"@s.raw", "@"}, usual), 255, Shows::nothing,
       {"cannot open destination", "Is a directory"}, Leaves::nothing_new},
      {"the source as destination", with({"@s.raw", "@s.raw"}, usual), 255, Shows::nothing,
       {"destination", "is the source", "s.raw", "nothing written"}, Leaves::nothing_new},
      {"distort above its range", with({"@s.raw", "@o.raw"}, {"400", "14", "99", "1"}), 0,
       Shows::nothing, {"distort 99 is above 32; using 32"}, Leaves::output},
      {"a word as click", with({"@s.raw", "@o.raw"}, {"400", "14", "9", "on"}), 0, Shows::nothing,
       {"click \"on\" is not a number; reading it as 0 (off)"}, Leaves::output},
      {"a number past 16 bits", with({"@s.raw", "@o.raw"}, {"400", "14", "99999", "1"}), 0,
       Shows::nothing, {"distort 99999 does not fit in 16 bits", "-31073", "using 1"},
       Leaves::output},
      {"digits then letters", with({"@s.raw", "@o.raw"}, {"400", "12abc", "9", "1"}), 0,
       Shows::nothing, {"resonance \"12abc\" is not a plain number; reading it as 12"},
       Leaves::output},
      {"hexadecimal", with({"@s.raw", "@o.raw"}, {"0x20", "14", "9", "1"}), 0, Shows::nothing,
       {"cutoff \"0x20\"", "not a plain number", "using 100"}, Leaves::output},
      {"an empty argument", with({"@s.raw", "@o.raw"}, {"400", "14", "", "1"}), 0,
       Shows::nothing, {"distort \"\" is not a number", "using 1"}, Leaves::output},
      {"a quote and DEL in a setting", with({"@s.raw", "@o.raw"}, {"400", "14", "9\"\x7f", "1"}),
       0, Shows::nothing, {"distort \"9\\\"\\x7f\" is not a plain number"}, Leaves::output},
  };
  // The devices and names that only one kind of system has.
#ifdef _WIN32
  rows.insert(rows.end(), {
      {"NUL at both ends", with({"NUL", "NUL"}, usual), 0, Shows::nothing, {},
       Leaves::nothing_new},
      {"NUL as destination", with({"@s.raw", "NUL"}, usual), 0, Shows::nothing, {},
       Leaves::nothing_new},
      {"a name Windows forbids", with({"@s.raw", "@o?.raw"}, usual), 255, Shows::nothing,
       {"cannot open destination", "o?.raw", reason_words(EINVAL, 123)}, Leaves::nothing_new},
      // The separator shows as typed.
      {"a name with a backslash", with({"@miss\\x0a", "@o.raw"}, usual), 255, Shows::nothing,
       {"cannot open source", "miss\\x0a\": " + path_not_found}, Leaves::nothing_new},
  });
#else
  rows.insert(rows.end(), {
      // Names print so that none reaches a terminal raw and no two print alike.
      {"a name with a backslash", with({"@miss\\x0a", "@o.raw"}, usual), 255, Shows::nothing,
       {"cannot open source", "miss\\\\x0a\""}, Leaves::nothing_new},
      // Too large for a descriptor, even where int and long have 32 bits.
      {"a descriptor number past 32 bits", with({"@s.raw", "/dev/fd/4294967297"}, usual), 255,
       Shows::nothing, {"cannot open destination", "No such file or directory"},
       Leaves::nothing_new},
      {"a descriptor number past 64 bits", with({"@s.raw", "/dev/fd/18446744073709551617"}, usual),
       255, Shows::nothing, {"cannot open destination", "No such file or directory"},
       Leaves::nothing_new},
      // Names print so that none reaches a terminal raw and no two print alike.
      {"a name with a newline", with({"@miss\n", "@o.raw"}, usual), 255, Shows::nothing,
       {"cannot open source", "miss\\x0a\""}, Leaves::nothing_new},
      {"a name with a C1 control", with({"@miss\xc2\x9b", "@o.raw"}, usual), 255, Shows::nothing,
       {"cannot open source", "miss\\xc2\\x9b\""}, Leaves::nothing_new},
      {"a name that is not UTF-8", with({"@miss\xff", "@o.raw"}, usual), 255, Shows::nothing,
       {"cannot open source", "miss\\xff\""}, Leaves::nothing_new},
  });
#endif
  // Devices that only some systems have; the rows without them skip.
  std::string missing;
  if (fs::exists("/proc/self/mem")) {
    // The reason is the system's own: wine's emulation of it gives another.
    const std::string reason = reason_words(EIO, 21);
    rows.push_back({"a read that fails", with({"/proc/self/mem", "@o.raw"}, usual), 255,
                    Shows::nothing, {"cannot read source", "/proc/self/mem", reason},
                    Leaves::nothing_new});
  } else {
    missing += "no /proc/self/mem here, to give a source that opens but cannot be read; ";
  }
  if (fs::exists("/dev/full")) {
    rows.push_back({"a full disk", with({"@s.raw", "/dev/full"}, usual), 255, Shows::nothing,
                    {"cannot write destination", "/dev/full", reason_words(ENOSPC, 112),
                     "0 bytes written"},
                    Leaves::nothing_new});
  } else {
    missing += "no /dev/full here, a device that is always full; ";
  }
  const std::string banner_start = std::string(73, ' ') + "\n";
  for (const Row& row : rows) {
    const Outcome outcome = run(row.args);
    EXPECT_EQ(outcome.status, row.status) << row.what;
    switch (row.output) {
      case Shows::nothing:
        EXPECT_EQ(outcome.output, "") << row.what;
        break;
      case Shows::banner:
        EXPECT_EQ(outcome.output.rfind(banner_start, 0), 0u) << row.what;
        EXPECT_NE(outcome.output.find("USAGE: vornik"), std::string::npos) << row.what;
        break;
      case Shows::samples:
        EXPECT_EQ(outcome.output.size(), 2 * 4096 + 99 + 3000u) << row.what;
        break;
    }
    if (row.says.empty()) {
      EXPECT_EQ(outcome.errors, "") << row.what;
    } else {
      // One line, "vornik: " first.
      EXPECT_EQ(outcome.errors.rfind("vornik: ", 0), 0u) << row.what << ": " << outcome.errors;
      EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
          << row.what << ": " << outcome.errors;
      for (const std::string& word : row.says) {
        EXPECT_NE(outcome.errors.find(word), std::string::npos)
            << row.what << ": " << outcome.errors << " lacks " << word;
      }
    }
    std::vector<std::string> expected_names{"folder", "s.raw"};
    if (row.leaves == Leaves::output) expected_names.push_back("o.raw");
    std::sort(expected_names.begin(), expected_names.end());
    EXPECT_EQ(names_in(dir.path()), expected_names) << row.what;
    EXPECT_SAME_BYTES(read_file(dir / "s.raw"), source) << row.what << ": the source changed";
    fs::remove(dir / "o.raw");
  }
  if (!missing.empty()) GTEST_SKIP() << "the other rows ran; " << missing;
}

// Standard error writing into the destination, by any name or descriptor:
// the warning about distort 99 is dropped rather than written into the
// samples, which are those of distort 32. Standard error elsewhere still
// has it.
TEST_F(Messages, NoMessageLandsInTheDestination) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: no POSIX shell to wire standard error with";
#endif
  ASSERT_EQ(run({"@s.raw", "@expected.raw", "400", "14", "32", "1"}).status, 0);
  const std::string expected = read_file(dir / "expected.raw");
  const struct {
    const char* what;
    const char* line;  // V DEST runs the command from s.raw into DEST, distort 99
    bool told;         // the warning reaches the shell's standard error
  } rows[] = {
      {"/dev/stderr, a file", "V /dev/stderr 2>o.raw", false},
      {"-, with standard error the same file", "V - >o.raw 2>&1", false},
      {"/dev/fd/2 on a pipe", "{ V /dev/fd/2 2>&1 >/dev/null; } | cat >o.raw", false},
      {"-, with standard error the same pipe", "{ V - 2>&1; } | cat >o.raw", false},
      {"standard error elsewhere", "V o.raw 2>&1 | cat >/dev/null; V o.raw", true},
  };
  for (const auto& row : rows) {
    const Outcome outcome =
        run_shell("cd " + shell_word(dir.path()) +
                  " && V() { timeout -k 5 60 \"$VORNIK\" s.raw \"$1\" 400 14 99 1; } && " +
                  row.line);
    EXPECT_EQ(outcome.status, 0) << row.what << ": " << outcome.errors;
    EXPECT_SAME_BYTES(read_file(dir / "o.raw"), expected)
        << row.what << ": " << read_file(dir / "o.raw").size() << " bytes, not the output";
    if (row.told) {
      EXPECT_NE(outcome.errors.find("distort"), std::string::npos) << row.what;
    }
    fs::remove(dir / "o.raw");
  }
}

// The warnings change nothing: an odd setting gives the bytes of the value it
// is read as.
TEST_F(Messages, WarningsLeaveTheOutputAsTheSettingsReadGiveIt) {
  const std::vector<std::string> odd[] = {
      {"5000", "12abc", "99", "on"}, {"", "nine", "99999", "65536"}, {"  +9", "-5", "0x20", "1e3"}};
  const std::vector<std::string> plain[] = {
      {"1000", "12", "32", "0"}, {"100", "1", "1", "0"}, {"100", "1", "1", "1"}};
  for (std::size_t i = 0; i < std::size(odd); ++i) {
    std::vector<std::string> odd_args{(dir / "s.raw").string(), (dir / "odd.raw").string()};
    odd_args.insert(odd_args.end(), odd[i].begin(), odd[i].end());
    std::vector<std::string> plain_args{(dir / "s.raw").string(), (dir / "plain.raw").string()};
    plain_args.insert(plain_args.end(), plain[i].begin(), plain[i].end());
    const Outcome odd_run = run_vornik(odd_args);
    const Outcome plain_run = run_vornik(plain_args);
    EXPECT_EQ(odd_run.status, 0);
    EXPECT_EQ(plain_run.status, 0);
    EXPECT_EQ(std::count(odd_run.errors.begin(), odd_run.errors.end(), '\n'), 4) << odd_run.errors;
    EXPECT_EQ(plain_run.errors, "");
    EXPECT_SAME_BYTES(read_file(dir / "odd.raw"), read_file(dir / "plain.raw")) << i;
  }
}

// With standard error and the destination on one terminal, warnings still
// show: a terminal keeps what is written to it apart, unlike a file or pipe
// that both write into. `script` gives the command a terminal of its own.
TEST_F(Messages, WarningsShowWhenTheDestinationIsTheTerminal) {
  SKIP_ON_WINDOWS("no POSIX terminal to run the command on");
  if (!on_path("script")) GTEST_SKIP() << "no script (util-linux) to give the command a terminal";
  for (const char* dest : {"/dev/stdout", "\"$(tty)\""}) {
    const Outcome outcome =
        run_shell("cd " + shell_word(dir.path()) + " && script -qec '\"$VORNIK\" s.raw " + dest +
                  " 400 14 99 1' /dev/null < /dev/null");
    EXPECT_EQ(outcome.status, 0) << dest << ": " << outcome.errors;
    EXPECT_NE(outcome.output.find("vornik: distort 99 is above 32; using 32"), std::string::npos)
        << dest << ": no warning among the terminal's " << outcome.output.size() << " bytes";
  }
}

// A source given as "-" is standard input and is called so, in every
// message about it.
TEST_F(Messages, StandardInputIsCalledSo) {
  SKIP_ON_WINDOWS("no POSIX shell to redirect standard input with");
  const struct {
    const char* redirect;
    std::string says;
  } rows[] = {
      {"< folder", "cannot open source standard input: " + reason_words(EISDIR, 0)},
      {"<&-", "cannot use source standard input: descriptor 0 is closed"},
      {"0> w.raw", "cannot use source standard input: not open for reading"},
      {"< /proc/self/mem", "cannot read source standard input: " + reason_words(EIO, 0)},
  };
  for (const auto& row : rows) {
    const Outcome outcome = run_shell("cd " + shell_word(dir.path()) +
                                      " && \"$VORNIK\" - o.raw 400 14 9 1 " + row.redirect);
    EXPECT_EQ(outcome.status, 255) << row.redirect;
    EXPECT_EQ(outcome.errors, "vornik: " + row.says + "\n") << row.redirect;
    EXPECT_FALSE(fs::exists(dir / "o.raw")) << row.redirect;
  }
  const Outcome same =
      run_shell("cd " + shell_word(dir.path()) + " && \"$VORNIK\" - s.raw 400 14 9 1 < s.raw");
  EXPECT_EQ(same.status, 255);
  EXPECT_EQ(same.errors,
            "vornik: destination \"s.raw\" is the source standard input; nothing written\n");
  EXPECT_SAME_BYTES(read_file(dir / "s.raw"), source);
}

}  // namespace
