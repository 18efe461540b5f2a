// Several sources into a folder in one call: each result, under its source's
// own name, holds the bytes a run of its own gives; a failed source is told
// and the others still run, ending in status 255; and what would write over
// a source, or two results onto one name, is refused with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/diagnostics.h"
#include "platform.h"
#include "process.h"
#include "wav_files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BLOCK = 4096;
const char* const TRY_HELP = "Try 'vornik --help'.\n";

class FolderRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "in" / "deeper");
    fs::create_directories(dir / "out");
    write_file(dir / "in" / "a.raw", noise(2 * BLOCK + 5, 1));
    write_file(dir / "in" / "deeper" / "b.wav", wav({1, 2, 22050, 16}, noise(4 * 3001, 2)));
    write_file(dir / "in" / "c blank.raw", noise(100, 3));
    write_file(dir / "in" / "empty.raw", "");
  }

  std::string at(const std::string& name) const { return (dir / name).string(); }

  // A result's name as the command makes it: the folder as given, the
  // system's separator, the source's own name.
  std::string result(const std::string& name) const {
#ifdef _WIN32
    return at("out") + "\\" + name;
#else
    return at("out") + "/" + name;
#endif
  }

  // The bytes of one run of its own, with these options, into a name of
  // the same type.
  std::string alone(const std::string& source, std::vector<std::string> options) {
    const fs::path dest = dir / "alone" / fs::path(source).filename();
    fs::create_directories(dest.parent_path());
    options.push_back(at(source));
    options.push_back(dest.string());
    const Outcome o = run_vornik(options);
    EXPECT_EQ(o.status, 0) << o.errors;
    const std::string bytes = read_file(dest);
    fs::remove_all(dir / "alone");
    return bytes;
  }

  TempDir dir;
};

// Where two byte strings first differ, for a message that stays short.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " bytes against " << expected.size()
                                       << " expected, first differing at byte " << at;
}

struct FormRow {
  const char* what;
  std::vector<std::string> args;  // "@" at the start of a word: in the test's folder
  std::vector<std::string> options;
};

TEST_F(FolderRun, EveryFormGivesEachSourceTheBytesOfARunOfItsOwn) {
  const std::vector<std::string> sources = {"in/a.raw", "in/deeper/b.wav", "in/c blank.raw",
                                            "in/empty.raw"};
  const std::vector<FormRow> rows = {
      {"sources then the folder", {"@in/a.raw", "@in/deeper/b.wav", "@in/c blank.raw",
                                   "@in/empty.raw", "@out"}, {}},
      {"no option, a folder with a slash", {"@in/a.raw", "@in/deeper/b.wav", "@in/c blank.raw",
                                             "@in/empty.raw", "@out/"}, {}},
      {"-t first", {"-t", "@out", "@in/a.raw", "@in/deeper/b.wav", "@in/c blank.raw",
                    "@in/empty.raw"}, {}},
      {"--target-directory= and options", {"--target-directory=@out", "-d4", "@in/a.raw",
                                            "@in/deeper/b.wav", "--click=off", "@in/c blank.raw",
                                            "@in/empty.raw"}, {"-d4", "--click=off"}},
      {"16 bits into a folder of WAVs", {"-b16", "--type=wav", "-t", "@out", "@in/a.raw",
                                         "@in/deeper/b.wav", "@in/c blank.raw",
                                         "@in/empty.raw"}, {"-b16", "--type=wav"}},
  };
  for (const FormRow& row : rows) {
    SCOPED_TRACE(row.what);
    // A result already there is replaced, as a run of its own replaces it.
    write_file(dir / "out" / "a.raw", "old");
    std::vector<std::string> args;
    for (const std::string& w : row.args) {
      const std::size_t mark = w.find('@');
      args.push_back(mark == std::string::npos ? w : w.substr(0, mark) + at(w.substr(mark + 1)));
    }
    const Outcome o = run_vornik(args);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.output, "");
    EXPECT_EQ(names_in(dir / "out"),
              (std::vector<std::string>{"a.raw", "b.wav", "c blank.raw", "empty.raw"}));
    for (const std::string& source : sources) {
      const std::string name = fs::path(source).filename().string();
      EXPECT_TRUE(same_bytes(read_file(dir / "out" / name), alone(source, row.options))) << name;
    }
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
  }
  // One source and a folder: its result goes in there.
  const Outcome one = run_vornik({at("in/a.raw"), at("out")});
  EXPECT_EQ(one.status, 0) << one.errors;
  EXPECT_TRUE(same_bytes(read_file(dir / "out" / "a.raw"), alone("in/a.raw", {})));
}

// Five sources and a folder are six words, as the six-argument form is: they
// run into the folder, rather than the first source over the second. Six
// words whose settings are numbers, or not files, stay the six-argument
// form, even where the last names a folder.
TEST_F(FolderRun, FiveSourcesAndAFolderAreNotTheSixArgumentForm) {
  SKIP_ON_WINDOWS("no POSIX shell to run the command in a folder");
  for (const char* name : {"d.raw", "e.raw", "f.raw"}) {
    fs::copy_file(dir / "in" / "a.raw", dir / "in" / name);
  }
  const std::string second = read_file(dir / "in" / "deeper" / "b.wav");
  const Outcome o = run_vornik({at("in/a.raw"), at("in/deeper/b.wav"), at("in/d.raw"),
                                at("in/e.raw"), at("in/f.raw"), at("out")});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors, "");
  EXPECT_EQ(read_file(dir / "in" / "deeper" / "b.wav"), second);
  EXPECT_EQ(names_in(dir / "out"),
            (std::vector<std::string>{"a.raw", "b.wav", "d.raw", "e.raw", "f.raw"}));
  EXPECT_TRUE(same_bytes(read_file(dir / "out" / "b.wav"), alone("in/deeper/b.wav", {})));

  fs::create_directory(dir / "1");
  const Outcome six = run_shell("cd " + shell_word(dir.path()) +
                                " && timeout -k 5 60 \"$VORNIK\" in/a.raw o.raw 400 14 4 1");
  EXPECT_EQ(six.status, 0) << six.errors;
  EXPECT_EQ(six.errors, "");
  EXPECT_TRUE(same_bytes(read_file(dir / "o.raw"), alone("in/a.raw", {"-d4"})));
  // A click that names a folder, "." as a script might pass it, is read as
  // the number it gives, as it always was.
  const Outcome dot = run_shell("cd " + shell_word(dir.path()) +
                                " && timeout -k 5 60 \"$VORNIK\" in/a.raw o.raw 400 14 9 .");
  EXPECT_EQ(dot.status, 0) << dot.errors;
  EXPECT_EQ(dot.errors, "vornik: click \".\" is not a number; reading it as 0 (off)\n");
  EXPECT_TRUE(same_bytes(read_file(dir / "o.raw"), alone("in/a.raw", {"--click=off"})));
}

// A source that fails is told, naming the file, and the sources after it
// still run; the status is 255 once all were tried.
TEST_F(FolderRun, AFailedSourceIsToldAndTheOthersStillRun) {
  write_file(dir / "in" / "song.mp3", "ID3" + noise(400, 4));
  const Outcome o = run_vornik({at("in/missing.raw"), at("in/a.raw"), at("in/song.mp3"),
                                at("in/c blank.raw"), "-t", at("out")});
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.output, "");
  const std::string missing =
      "vornik: cannot open source " + ::quoted(at("in/missing.raw")) + ": ";
  EXPECT_EQ(o.errors.rfind(missing, 0), 0u) << o.errors;
  EXPECT_NE(o.errors.find("vornik: cannot read source " + ::quoted(at("in/song.mp3")) +
                          ": its name says an MP3 file"),
            std::string::npos)
      << o.errors;
  EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 2) << o.errors;
  EXPECT_EQ(names_in(dir / "out"), (std::vector<std::string>{"a.raw", "c blank.raw"}));
  EXPECT_TRUE(same_bytes(read_file(dir / "out" / "a.raw"), alone("in/a.raw", {})));
  EXPECT_TRUE(same_bytes(read_file(dir / "out" / "c blank.raw"), alone("in/c blank.raw", {})));
}

struct RefusalRow {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string says;  // the whole of standard error
};

// Found before anything is written: the folder is left as it was.
TEST_F(FolderRun, WhatWouldOverwriteASourceOrAnotherResultIsRefusedFirst) {
  write_file(dir / "out" / "kept.raw", "kept");
  fs::copy_file(dir / "in" / "a.raw", dir / "in" / "deeper" / "a.raw");
  fs::copy_file(dir / "in" / "a.raw", dir / "out" / "a2.raw");
  const std::string not_folder = " is not a folder; the results of several sources, or of -t "
                                 "FOLDER, go into an existing folder\n";
  std::vector<RefusalRow> rows = {
      {"two sources of one name", {at("in/a.raw"), at("in/c blank.raw"), at("in/deeper/a.raw"),
                                   at("out")}, 1,
       "vornik: sources " + ::quoted(at("in/a.raw")) + " and " + ::quoted(at("in/deeper/a.raw")) +
           " would both be written to " + ::quoted(result("a.raw")) + "\n" + TRY_HELP},
      {"a source in the folder", {at("in/a.raw"), at("out/a2.raw"), at("out")}, 255,
       "vornik: the result of " + ::quoted(at("out/a2.raw")) + ", " +
           ::quoted(result("a2.raw")) + ", would replace the source " +
           ::quoted(at("out/a2.raw")) + "; nothing written\n"},
      {"standard input", {"-t", at("out"), at("in/a.raw"), "-"}, 1,
       "vornik: source \"-\" is standard input, which has no name to give its result in the "
       "folder " + ::quoted(at("out")) + "\n" + TRY_HELP},
      {"-t naming a file", {"-t", at("in/a.raw"), at("in/c blank.raw")}, 1,
       "vornik: " + ::quoted(at("in/a.raw")) + not_folder + TRY_HELP},
      {"-t naming nothing", {"--target-directory", at("none"), at("in/a.raw")}, 1,
       "vornik: " + ::quoted(at("none")) + not_folder + TRY_HELP},
      {"-t without a source", {"-t", at("out")}, 1,
       "vornik: a source is needed for the folder " + ::quoted(at("out")) + "\n" + TRY_HELP},
      {"16 bits for a raw result", {"-b16", at("in/deeper/b.wav"), at("in/a.raw"), at("out")}, 1,
       "vornik: --bits=16 needs a WAV destination (a name ending in .wav or .wave, or "
       "--type=wav); " + ::quoted(result("a.raw")) + " gets raw 8-bit samples\n" + TRY_HELP},
  };
#ifndef _WIN32
  // A result that is a link to another source.
  fs::create_symlink(dir / "in" / "a.raw", dir / "out" / "c blank.raw");
  rows.push_back({"a result linked to a source", {at("in/a.raw"), at("in/c blank.raw"),
                                                  at("out")}, 255,
                  "vornik: the result of " + ::quoted(at("in/c blank.raw")) + ", " +
                      ::quoted(result("c blank.raw")) + ", would replace the source " +
                      ::quoted(at("in/a.raw")) + "; nothing written\n"});
#endif
  const std::vector<std::string> before = names_in(dir.path());
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome o = run_vornik(row.args);
    EXPECT_EQ(o.status, row.status);
    EXPECT_EQ(o.errors, row.says);
    EXPECT_EQ(o.output, "");
    EXPECT_EQ(names_in(dir.path()), before);
    EXPECT_EQ(read_file(dir / "out" / "kept.raw"), "kept");
    EXPECT_EQ(read_file(dir / "out" / "a2.raw"), read_file(dir / "in" / "a.raw"));
  }
}

}  // namespace
