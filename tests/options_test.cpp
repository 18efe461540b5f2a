// The command line beside the six-argument form: two names alone take the
// defaults, long options in both spellings change one setting each and give
// the bytes of the six-argument run with the same settings, and a strict
// fault is one line and a pointer to --help, status 1, with nothing created.
// Also --help and --version, a 16-bit WAV destination and the gate.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/diagnostics.h"
#include "app/help_text.h"
#include "app/options.h"
#include "core/stages/cpu_path.h"
#include "platform.h"
#include "process.h"
#include "wav_files.h"

namespace fs = std::filesystem;

namespace {

// Input bytes handled as one block. The tests use it to build sources with a short last piece and
// to find where a block's output starts: the second block begins at output byte SEGMENT + BLOCK =
// 1500 + 4096 = 5596.
constexpr std::size_t BLOCK = 4096;
// Length of the burst at each end of the output. A run on n samples is expected to give n + 2 *
// SEGMENT of them, so 5000 samples become 8000.
constexpr std::size_t SEGMENT = 1500;
// The second and last line of a strict fault's standard error. The tests append it to the expected
// first line and compare the whole text, so an extra line or a missing newline fails them.
const char* const TRY_HELP = "Try 'vornik --help'.\n";

// GoogleTest builds a new fixture object for each test, so each one starts with a folder of its
// own that holds s.raw alone. Tests may leave files behind without disturbing one another; within
// a test, the loops clean up between rows where it matters.
class Options : public ::testing::Test {
 protected:
  // 2 * 4096 + 777 = 8969 bytes: two full blocks and a short final piece, so one run takes both
  // the full-block and the last-piece path.
  void SetUp() override { write_file(dir / "s.raw", noise(2 * BLOCK + 777, 25)); }

  // "@" at the start of a word stands for the test's folder.
  std::vector<std::string> words(const std::vector<std::string>& args) const {
    std::vector<std::string> out;
    for (const std::string& w : args) {
      // rfind with position 0 can match only at the start, so just a leading "@" is replaced; an
      // "@" further on, or inside an option's value, passes through as typed.
      out.push_back(w.rfind('@', 0) == 0 ? (dir / w.substr(1)).string() : w);
    }
    return out;
  }

  // The six-argument run's bytes for these settings, into a file of its own.
  std::string six_argument_bytes(const std::vector<std::string>& settings,
                                 const std::string& source = "@s.raw") {
    const fs::path reference = dir / "reference.raw";
    std::vector<std::string> args{source, reference.string()};
    args.insert(args.end(), settings.begin(), settings.end());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a string. After a failed run it therefore carries on, and the caller's comparison may
    // fail as well.
    const Outcome o = run_vornik(words(args));
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.errors, "");
    const std::string bytes = read_file(reference);
    // The bytes are already in memory. Removing the file makes each call start without an old
    // reference and keeps it out of later listings of the folder.
    fs::remove(reference);
    return bytes;
  }

  // Several tests compare the folder's whole listing with s.raw alone, so a file added in SetUp
  // would have to be added to those expectations too.
  TempDir dir;
};

// same_as holds only cutoff, resonance, distort and click, in that order; six_argument_bytes puts
// the source and its own destination in front of them.
struct RunRow {
  const char* what;
  std::vector<std::string> args;      // writes @o.raw
  std::vector<std::string> same_as;   // the six-argument settings that give its bytes
};

// Each row is run twice, once in the six-argument form and once as written, and the two files must
// match byte for byte. No stored sound is compared, so a change to the processing that affects
// both forms alike leaves this test passing; only a difference in how the words are read fails it.
TEST_F(Options, EachSpellingGivesTheSixArgumentBytesOfItsSettings) {
  // Cutoff, resonance, distort and click as a run without options takes them. The two sets below
  // each change one value, so a row that matches them shows that its option moved that setting and
  // no other.
  const std::vector<std::string> defaults{"400", "14", "9", "1"};
  const std::vector<std::string> distort4{"400", "14", "4", "1"};
  const std::vector<std::string> click_off{"400", "14", "9", "0"};
  const std::vector<RunRow> rows = {
      {"two names alone", {"@s.raw", "@o.raw"}, defaults},
      {"--distort=N", {"--distort=4", "@s.raw", "@o.raw"}, distort4},
      {"--distort N", {"--distort", "4", "@s.raw", "@o.raw"}, distort4},
      {"an option between the names", {"@s.raw", "--distort", "4", "@o.raw"}, distort4},
      {"an option after the names", {"@s.raw", "@o.raw", "--distort=4"}, distort4},
      {"distort at its ends", {"--distort=32", "@s.raw", "@o.raw"}, {"400", "14", "32", "1"}},
      {"distort 1", {"--distort=1", "@s.raw", "@o.raw"}, {"400", "14", "1", "1"}},
      {"the last of a repeated option", {"--distort=2", "--distort=4", "@s.raw", "@o.raw"},
       distort4},
      {"--click=off", {"--click=off", "@s.raw", "@o.raw"}, click_off},
      {"--click off", {"--click", "off", "@s.raw", "@o.raw"}, click_off},
      {"--click=no", {"--click=no", "@s.raw", "@o.raw"}, click_off},
      {"--click=false", {"--click=false", "@s.raw", "@o.raw"}, click_off},
      {"--click=0", {"--click=0", "@s.raw", "@o.raw"}, click_off},
      {"--click=OFF", {"--click=OFF", "@s.raw", "@o.raw"}, click_off},
      {"--click=on", {"--click=on", "@s.raw", "@o.raw"}, defaults},
      {"--click=yes", {"--click=yes", "@s.raw", "@o.raw"}, defaults},
      {"--click=true", {"--click=true", "@s.raw", "@o.raw"}, defaults},
      {"--click=1", {"--click=1", "@s.raw", "@o.raw"}, defaults},
      {"--bits=8 for a raw destination", {"--bits=8", "@s.raw", "@o.raw"}, defaults},
      {"--bits 8", {"--bits", "8", "@s.raw", "@o.raw"}, defaults},
      // Noise has no block of zeros, the only thing a gate this low silences.
      {"the lowest gate", {"--gate=-120", "@s.raw", "@o.raw"}, defaults},
      {"--gate -120", {"--gate", "-120", "@s.raw", "@o.raw"}, defaults},
      {"-- before the names", {"--", "@s.raw", "@o.raw"}, defaults},
      {"options, then --", {"--click=off", "--", "@s.raw", "@o.raw"}, click_off},
      {"every option", {"--distort=4", "--click=off", "--bits=8", "--gate=-120", "@s.raw",
                        "@o.raw"}, {"400", "14", "4", "0"}},
      {"-d N", {"-d", "4", "@s.raw", "@o.raw"}, distort4},
      {"-dN", {"@s.raw", "-d4", "@o.raw"}, distort4},
      {"-d after the names", {"@s.raw", "@o.raw", "-d", "4"}, distort4},
      {"leading zeros", {"--distort=0009", "@s.raw", "@o.raw"}, defaults},
      {"more leading zeros than digits", {"--distort=00004", "@s.raw", "@o.raw"}, distort4},
      {"-g DB", {"-g", "-120", "@s.raw", "@o.raw"}, defaults},
      {"-gDB", {"-g-120", "@s.raw", "@o.raw"}, defaults},
      {"-b 8", {"-b", "8", "@s.raw", "@o.raw"}, defaults},
      {"-b8", {"-b8", "@s.raw", "@o.raw"}, defaults},
      {"--type=raw", {"--type=raw", "@s.raw", "@o.raw"}, defaults},
      {"every short option", {"-d4", "-b", "8", "-g-120", "--click=off", "@s.raw", "@o.raw"},
       {"400", "14", "4", "0"}},
  };
  for (const RunRow& row : rows) {
    // Names the row in each failure until the end of the loop body, including failures raised
    // inside six_argument_bytes.
    SCOPED_TRACE(row.what);
    const std::string expected = six_argument_bytes(row.same_as);
    const Outcome o = run_vornik(words(row.args));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.output, "");
    EXPECT_EQ(read_file(dir / "o.raw"), expected);
    // Neighbouring rows often expect the same bytes. If this file stayed, a run that wrote nothing
    // could pass on the output of the row before it.
    fs::remove(dir / "o.raw");
  }
}

// A row gives only the first line's text; the test adds the "vornik: " prefix, the newline and
// TRY_HELP, then compares for equality and not for a part.
struct FaultRow {
  const char* what;
  std::vector<std::string> args;
  std::string says;  // the first line, after "vornik: "
};

TEST_F(Options, EachStrictFaultIsOneLineAndAPointerToHelpWithNothingCreated) {
  // Where a message quotes a path, the expected text is built from the test's folder:
  // sixteen_bits_refusal with false is for an ordinary name, with true for one that leads to a
  // passed descriptor. The leading :: on quoted names the global function and turns off
  // argument-dependent lookup, which could otherwise bring in std::quoted for a std::string
  // argument.
  const std::vector<FaultRow> rows = {
      {"distort 0", {"--distort=0", "@s.raw", "@o.raw"},
       "--distort takes a whole number from 1 to 32, not \"0\""},
      {"distort 33", {"--distort", "33", "@s.raw", "@o.raw"},
       "--distort takes a whole number from 1 to 32, not \"33\""},
      {"distort as a word", {"--distort=abc", "@s.raw", "@o.raw"},
       "--distort takes a whole number from 1 to 32, not \"abc\""},
      {"distort with a sign", {"--distort=+5", "@s.raw", "@o.raw"},
       "--distort takes a whole number from 1 to 32, not \"+5\""},
      {"distort with a fraction", {"--distort=9.5", "@s.raw", "@o.raw"},
       "--distort takes a whole number from 1 to 32, not \"9.5\""},
      {"distort empty", {"--distort=", "@s.raw", "@o.raw"},
       "--distort takes a whole number from 1 to 32, not \"\""},
      {"distort with a blank", {"--distort= 9", "@s.raw", "@o.raw"},
       "--distort takes a whole number from 1 to 32, not \" 9\""},
      {"distort past any int", {"--distort=99999999999", "@s.raw", "@o.raw"},
       "--distort takes a whole number from 1 to 32, not \"99999999999\""},
      {"distort without its value", {"@s.raw", "@o.raw", "--distort"},
       "option --distort needs a value"},
      {"click maybe", {"--click=maybe", "@s.raw", "@o.raw"},
       "--click takes on or off (or yes/no, true/false, 1/0), not \"maybe\""},
      {"click 2", {"--click", "2", "@s.raw", "@o.raw"},
       "--click takes on or off (or yes/no, true/false, 1/0), not \"2\""},
      {"bits 24", {"--bits=24", "@s.raw", "@o.wav"}, "--bits takes 8 or 16, not \"24\""},
      {"bits 12", {"--bits=12", "@s.raw", "@o.wav"}, "--bits takes 8 or 16, not \"12\""},
      {"bits 16 for a raw name", {"--bits=16", "@s.raw", "@o.raw"},
       sixteen_bits_refusal((dir / "o.raw").string(), false)},
      {"bits 16 for standard output", {"--bits=16", "@s.raw", "-"},
       "--bits=16 needs a WAV destination (a name ending in .wav or .wave, or --type=wav); "
       "\"-\" gets raw 8-bit samples"},
      {"bits 16 for a WAV name typed raw", {"-b16", "--type=raw", "@s.raw", "@o.wav"},
       sixteen_bits_refusal((dir / "o.wav").string(), false)},
      {"a positive gate", {"--gate=40", "@s.raw", "@o.raw"},
       "--gate takes a level in dBFS, a whole number from -120 to 0, not \"40\""},
      {"a gate below its range", {"--gate=-121", "@s.raw", "@o.raw"},
       "--gate takes a level in dBFS, a whole number from -120 to 0, not \"-121\""},
      {"a gate with a plus sign above its range", {"--gate=+6", "@s.raw", "@o.raw"},
       "--gate takes a level in dBFS, a whole number from -120 to 0, not \"+6\""},
      {"a gate of zeros below its range", {"--gate=-00121", "@s.raw", "@o.raw"},
       "--gate takes a level in dBFS, a whole number from -120 to 0, not \"-00121\""},
      {"distort of zeros", {"--distort=0000", "@s.raw", "@o.raw"},
       "--distort takes a whole number from 1 to 32, not \"0000\""},
      {"distort of five digits after its zeros", {"--distort=010000", "@s.raw", "@o.raw"},
       "--distort takes a whole number from 1 to 32, not \"010000\""},
      {"a gate with its unit", {"--gate=-40dB", "@s.raw", "@o.raw"},
       "--gate takes a level in dBFS, a whole number from -120 to 0, not \"-40dB\""},
      {"a gate without its value", {"@s.raw", "@o.raw", "--gate"}, "option --gate needs a value"},
      {"an unknown option", {"--nope", "@s.raw", "@o.raw"}, "unknown option \"--nope\""},
      {"an unknown option with a value", {"--cutoff=400", "@s.raw", "@o.raw"},
       "unknown option \"--cutoff\""},
      {"an abbreviation", {"--dist=4", "@s.raw", "@o.raw"}, "unknown option \"--dist\""},
      {"a short option", {"-x", "@s.raw", "@o.raw", "--click=on"},
       "unknown option \"-x\" (a name that starts with '-' is given as \"./-x\")"},
      {"help with a value", {"--help=all"}, "option --help takes no value"},
      {"no name", {"--distort=4"}, "a source and a destination are needed"},
      {"one name", {"@s.raw", "--distort=4"}, "a destination is needed after the source"},
      {"one name after --", {"--", "@s.raw"}, "a destination is needed after the source"},
      {"three names", {"@s.raw", "@o.raw", "@t.raw", "--click=on"},
       ::quoted((dir / "t.raw").string()) + " is not a folder; the results of several "
       "sources, or of -t FOLDER, go into an existing folder"},
      {"--help after --", {"--", "@s.raw", "@o.raw", "--help"},
       "\"--help\" is not a folder; the results of several sources, or of -t FOLDER, go "
       "into an existing folder"},
      // Left to right: a fault before --help is told, not the help.
      {"a fault before --help", {"--nope", "--help"}, "unknown option \"--nope\""},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome o = run_vornik(words(row.args));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, "vornik: " + row.says + "\n" + TRY_HELP);
    EXPECT_EQ(o.output, "");
    // The whole listing is compared, so a destination, a temporary file or an extra folder would
    // each fail. Nothing is removed between rows: a file created by one row also fails the rows
    // after it.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"s.raw"});
  }
}

// A destination that only its name calls a WAV but that leads to a passed
// descriptor gets raw samples, so 16 bits are refused for it too.
TEST_F(Options, SixteenBitsAreRefusedForAPassedDescriptorNamedAsAWav) {
  SKIP_ON_WINDOWS("no symbolic link to /dev/stdout");
  // The link's name ends in .wav while its target is the command's standard output, so the name
  // and the real destination disagree about the format.
  fs::create_symlink("/dev/stdout", dir / "out.wav");
  const Outcome o = run_vornik(words({"--bits=16", "@s.raw", "@out.wav"}));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, "vornik: " + sixteen_bits_refusal((dir / "out.wav").string(), true) +
                          "\n" + TRY_HELP);
  EXPECT_EQ(o.output, "");
  // Without --bits the same name runs, as raw samples on standard output.
  const Outcome raw = run_vornik(words({"@s.raw", "@out.wav"}));
  EXPECT_EQ(raw.status, 0) << raw.errors;
  // Equality with the raw reference also shows that no WAV header was put in front of the samples,
  // despite the .wav name.
  EXPECT_EQ(raw.output, six_argument_bytes({"400", "14", "9", "1"}));
}

// "--" lets a name start with "-"; before it such a word is an option.
TEST_F(Options, DoubleDashEndsTheOptionsSoANameMayStartWithADash) {
  SKIP_ON_WINDOWS("no POSIX shell to run the command in a folder");
  const std::string expected = six_argument_bytes({"400", "14", "9", "0"});
  // A copy of s.raw, so the reference made from s.raw also holds for the name with the dash.
  fs::copy_file(dir / "s.raw", dir / "-s.raw");
  // The command runs from inside the folder because a full path would not start with a dash. The
  // timeout ends a hung command after 60 seconds and kills it 5 seconds later if it is still
  // there.
  const Outcome o = run_shell("cd " + shell_word(dir.path()) +
                              " && timeout -k 5 60 \"$VORNIK\" --click=off -- -s.raw --o.raw");
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(read_file(dir / "--o.raw"), expected);
  // The other way to give such a name: "./-s.raw" starts with a dot, so it needs no "--", and an
  // option may still follow the names.
  const Outcome dot = run_shell("cd " + shell_word(dir.path()) +
                                " && timeout -k 5 60 \"$VORNIK\" ./-s.raw o.raw --click=off");
  EXPECT_EQ(dot.status, 0) << dot.errors;
  EXPECT_EQ(read_file(dir / "o.raw"), expected);
}

// The line goes into the shell command unquoted and the shell splits it into words, so its names
// must hold no blanks or shell characters. The warnings are compared whole; an empty string
// demands a silent run.
struct SixWordRow {
  const char* what;
  std::string line;      // run in the test's folder, which holds s.raw and the odd names
  std::string same_as;   // the six-argument settings that give its bytes
  std::string warnings;  // standard error
};

// Six words of which none is a known option and none is "--" are the
// six-argument form, whatever the names look like: a name that starts with
// "-" or "--" (even "-d4.raw" or "--help.raw"), and "-5" or "-x" where a
// number goes, which are read forgivingly as they always were.
TEST_F(Options, SixWordsWithoutAKnownOptionAreTheSixArgumentForm) {
  SKIP_ON_WINDOWS("no POSIX shell to run the command in a folder");
  // All the odd names hold the same bytes as s.raw, so one reference made from s.raw serves each
  // row whichever source it names.
  for (const char* odd : {"--take1.raw", "-take1.raw", "-d4.raw", "--help.raw", "-h.raw"}) {
    fs::copy_file(dir / "s.raw", dir / odd);
  }
  // The expected settings are the values after reading and clamping. Distort "--5" reads as 0,
  // which is below 1, so it becomes 1; "-5" is a number but also too low, and becomes 1 too. Click
  // "--zoom" reads as 0 and stays 0, since that means off.
  const std::vector<SixWordRow> rows = {
      {"a name starting with --", "--take1.raw o.raw 400 14 9 1", "400 14 9 1", ""},
      {"a name starting with -t", "-take1.raw o.raw 400 14 4 0", "400 14 4 0", ""},
      {"a name starting with a short option and a number", "-d4.raw o.raw 400 14 9 1",
       "400 14 9 1", ""},
      {"a name starting with --help", "--help.raw o.raw 400 14 9 1", "400 14 9 1", ""},
      {"a name starting with -h", "-h.raw o.raw 400 14 9 1", "400 14 9 1", ""},
      {"a destination starting with --", "s.raw --o.raw 400 14 9 1", "400 14 9 1", ""},
      {"negative numbers", "s.raw o.raw 400 14 -5 -1", "400 14 1 -1",
       "vornik: distort -5 is below 1; using 1\n"},
      {"a double-dash number", "s.raw o.raw 400 14 --5 -1", "400 14 1 -1",
       "vornik: distort \"--5\" is not a number; reading it as 0, which is below 1; using 1\n"},
      {"an unknown short option as a number", "s.raw o.raw 400 -x 9 1", "400 1 9 1",
       "vornik: resonance \"-x\" is not a number; reading it as 0, which is below 1; "
       "using 1\n"},
      {"an unknown long option as a number", "s.raw o.raw 400 14 9 --zoom", "400 14 9 0",
       "vornik: click \"--zoom\" is not a number; reading it as 0 (off)\n"},
  };
  for (const SixWordRow& row : rows) {
    SCOPED_TRACE(row.what);
    // Splits the settings at blanks, as the shell does with the line. The reference run gets the
    // already clamped values and must itself print no warning, which six_argument_bytes checks.
    std::istringstream settings(row.same_as);
    std::vector<std::string> same_as;
    for (std::string w; settings >> w;) same_as.push_back(w);
    const std::string expected = six_argument_bytes(same_as);
    const Outcome o =
        run_shell("cd " + shell_word(dir.path()) + " && timeout -k 5 60 \"$VORNIK\" " + row.line);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, row.warnings);
    EXPECT_EQ(o.output, "");
    // Only one row writes to "--o.raw"; the others write to "o.raw". The search includes the two
    // dashes, so a source such as "--take1.raw" does not pick the wrong file.
    const fs::path written = dir / (row.line.find("--o.raw") != std::string::npos ? "--o.raw"
                                                                                 : "o.raw");
    EXPECT_EQ(read_file(written), expected);
    fs::remove(written);
  }
}

// Unlike in FaultRow, the errors here are the complete text with prefix and newlines, because the
// banner rows do not end with the pointer to --help.
struct LineRow {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string errors;  // standard error, whole
  bool banner;         // standard output is the banner, else empty
};

// Outside the six-word form a word of "-" and a letter makes an option line,
// which never shows the banner; a count of names the command cannot take
// without options still gets the banner and status 1, as it always did.
TEST_F(Options, OptionLinesNeverShowTheBanner) {
  // The banner is taken from a run without arguments instead of being copied here. The check that
  // follows matters: if that run printed nothing, the banner rows would be satisfied by empty
  // output.
  const std::string banner = run_vornik({}).output;
  ASSERT_NE(banner.find("USAGE: vornik"), std::string::npos);
  const std::string count3 =
      "vornik: 3 arguments given; 6 are needed: source dest cutoff resonance distort click (or "
      "the source and the destination alone: see 'vornik --help')\n";
  // Words left after the options count as names. With "-d 4" taken out, six words leave s.raw,
  // o.raw, x and y: four names, so the last must be a folder and "y" is reported. With a closing
  // "--" the five words before it are names and "9" is reported. "--5" has no letter after its
  // dashes, so it makes no option line and the count of three gets the banner.
  // std::string(TRY_HELP) is needed because a literal and a char pointer cannot be added.
  const std::vector<LineRow> rows = {
      {"an unknown short option", {"@s.raw", "-o", "@o.wav"}, 1,
       "vornik: unknown option \"-o\" (a name that starts with '-' is given as \"./-o\")\n" +
           std::string(TRY_HELP), false},
      {"an unknown long option", {"@s.raw", "@o.raw", "--zoom"}, 1,
       "vornik: unknown option \"--zoom\"\n" + std::string(TRY_HELP), false},
      {"an unknown option in capitals", {"--Zoom", "@s.raw", "@o.raw"}, 1,
       "vornik: unknown option \"--Zoom\"\n" + std::string(TRY_HELP), false},
      {"an unknown option of a letter at the start", {"--alpha", "@s.raw", "@o.raw"}, 1,
       "vornik: unknown option \"--alpha\"\n" + std::string(TRY_HELP), false},
      {"a short option with a value glued where it takes none", {"-hx", "@s.raw", "@o.raw"}, 1,
       "vornik: unknown option \"-hx\" (a name that starts with '-' is given as \"./-hx\")\n" +
           std::string(TRY_HELP), false},
      {"a short option missing its value", {"@s.raw", "@o.raw", "-d"}, 1,
       "vornik: option -d needs a value\n" + std::string(TRY_HELP), false},
      {"a short option's value out of range", {"@s.raw", "@o.raw", "-d", "33"}, 1,
       "vornik: -d takes a whole number from 1 to 32, not \"33\"\n" + std::string(TRY_HELP),
       false},
      {"a glued short value out of range", {"-g6", "@s.raw", "@o.raw"}, 1,
       "vornik: -g takes a level in dBFS, a whole number from -120 to 0, not \"6\"\n" +
           std::string(TRY_HELP), false},
      {"-b 12", {"-b", "12", "@s.raw", "@o.wav"}, 1,
       "vornik: -b takes 8 or 16, not \"12\"\n" + std::string(TRY_HELP), false},
      {"an unknown type", {"--type=mp3", "@s.raw", "@o.raw"}, 1,
       "vornik: --type takes wav or raw, not \"mp3\"\n" + std::string(TRY_HELP), false},
      {"-t missing its folder", {"@s.raw", "-t"}, 1,
       "vornik: option -t needs a value\n" + std::string(TRY_HELP), false},
      {"six words with a known option", {"@s.raw", "@o.raw", "-d", "4", "x", "y"}, 1,
       "vornik: \"y\" is not a folder; the results of several sources, or of -t FOLDER, go "
       "into an existing folder\n" + std::string(TRY_HELP), false},
      {"six words with --", {"@s.raw", "@o.raw", "400", "14", "9", "--"}, 1,
       "vornik: \"9\" is not a folder; the results of several sources, or of -t FOLDER, go "
       "into an existing folder\n" + std::string(TRY_HELP), false},
      {"three words, none an option", {"@s.raw", "@o.raw", "--5"}, 1, count3, true},
      {"one word", {"@s.raw"}, 1,
       "vornik: 1 argument given; 6 are needed: source dest cutoff resonance distort click (or "
       "the source and the destination alone: see 'vornik --help')\n", true},
  };
  for (const LineRow& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome o = run_vornik(words(row.args));
    EXPECT_EQ(o.status, row.status);
    EXPECT_EQ(o.errors, row.errors);
    // For option lines the output must be empty, so a banner printed beside the right error
    // message also fails.
    EXPECT_EQ(o.output, row.banner ? banner : "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"s.raw"});
  }
}

// Words are taken from left to right, so help stands even with an unknown option after it: "--help
// --nope" succeeds, while the fault table has "--nope --help" failing. Names given beside --help
// or --version are not processed, which the listing at the end confirms.
TEST_F(Options, HelpAndVersionGoToStandardOutputWithStatusZero) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"@s.raw", "@o.raw", "--help"},
        {"--help", "--nope"}, {"--distort=4", "--help", "x"}, {"-h"}, {"@s.raw", "-h", "@o.raw"}}) {
    const Outcome o = run_vornik(words(args));
    EXPECT_EQ(o.status, 0) << args.size();
    EXPECT_EQ(o.errors, "");
    // Compared with help_text() called in the test itself, so the command must print exactly that
    // text with nothing before or after it.
    EXPECT_EQ(o.output, help_text());
  }
  const std::string help = help_text();
  for (const char* holds :
       {"vornik [OPTION]... SOURCE DEST\n", "vornik [OPTION]... SOURCE... FOLDER\n",
        "vornik [OPTION]... -t FOLDER SOURCE...\n",
        "vornik SOURCE DEST CUTOFF RESONANCE DISTORT CLICK\n", "-d, --distort=N",
        "--click=on|off", "-b, --bits=8|16", "-g, --gate=DB", "--type=wav|raw",
        "-t, --target-directory=FOLDER", "-h, --help", "-V, --version", ".wav or .wave",
        "WAV", "5/2048", "19.5 Hz", "107.7 Hz", "  vornik voice.wav robot.wav\n"}) {
    EXPECT_NE(help.find(holds), std::string::npos) << holds;
  }
  std::istringstream lines(help);
  // At most 79 characters a line, so the help fits a terminal of 80 columns. getline drops the
  // newline, and size() counts bytes, which equals columns only while the text is plain ASCII.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"@s.raw", "--version", "@o.raw"}, {"-V"}}) {
    const Outcome o = run_vornik(words(args));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
    // VORNIK_VERSION is a string literal macro joined to its neighbours at compile time. The code
    // path is worked out again in the test's own process, so the command and the test must run on
    // the same kind of processor.
    EXPECT_EQ(o.output, std::string("vornik " VORNIK_VERSION "\ncode path: ") +
                            cpu_path_name(best_cpu_path()) +
                            "\nCopyright (c) 2026 the Vornik authors; released under the MIT "
                            "licence.\n");
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"s.raw"});
}

// The numbers the help gives are the command's own: each range's ends are
// taken and the numbers just past them refused, the default is what a run
// without the option gives, and a failed run ends with the status it names.
TEST_F(Options, TheHelpsNumbersAreTheCommands) {
  const std::string help = help_text();
  // The whole number after the first `before` at or past `from`, which
  // moves past it.
  std::size_t from = 0;
  // The searches share `from` and move it forward, so the calls below must follow the order of the
  // help text: a bare " to " finds the right range only because the number before it has just been
  // passed. Text that is not found records a failure and gives 0, leaving `from` where it was.
  const auto number_after = [&](const std::string& before) {
    const std::size_t at = help.find(before, from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "the help has no " << before;
      return 0;
    }
    from = at + before.size();
    // stoi takes a minus sign and stops at the first character that is no digit, so "-120 to 0"
    // gives -120. It throws if no number follows, which fails the test.
    return std::stoi(help.substr(from));
  };
  const int distort_low = number_after("driven into clipping, ");
  const int distort_high = number_after(" to ");
  const std::string distort_default = std::to_string(number_after("(default "));
  // The phrase spans a line break and its indentation, so rewrapping this part of the help means
  // changing the phrase here too.
  const int gate_low = number_after("(a whole number\n                    from ");
  const int gate_high = number_after(" to ");
  // The search starts again from the top, so the exit status is found wherever it stands relative
  // to the option ranges.
  from = 0;
  const int failed = number_after("(nothing is\nwritten), ");
  // Ties the number to its meaning: the same value must stand directly before the words about a
  // file that cannot be read.
  EXPECT_NE(help.find(std::to_string(failed) + " when a file cannot be read"), std::string::npos);

  const auto status_of = [&](const std::vector<std::string>& options) {
    std::vector<std::string> args = options;
    args.push_back("@s.raw");
    args.push_back("@o.raw");
    const Outcome o = run_vornik(words(args));
    // A successful run creates the file and a refused one does not; fs::remove simply returns
    // false when there is nothing to remove.
    fs::remove(dir / "o.raw");
    return o.status;
  };
  // Both tuples must have the same type, or the braced list would not compile.
  for (const auto& [option, low, high] :
       {std::tuple{"--distort=", distort_low, distort_high},
        std::tuple{"--gate=", gate_low, gate_high}}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(status_of({option + std::to_string(low)}), 0);
    EXPECT_EQ(status_of({option + std::to_string(high)}), 0);
    // With the ranges 1 to 32 and -120 to 0, the refused values are 0 and 33 for distort, -121 and
    // 1 for the gate.
    EXPECT_EQ(status_of({option + std::to_string(low - 1)}), 1);
    EXPECT_EQ(status_of({option + std::to_string(high + 1)}), 1);
  }
  const Outcome plain = run_vornik(words({"@s.raw", "@plain.raw"}));
  const Outcome given = run_vornik(words({"--distort=" + distort_default, "@s.raw", "@given.raw"}));
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(given.status, 0);
  EXPECT_EQ(read_file(dir / "plain.raw"), read_file(dir / "given.raw"));
  // Any other distort gives other bytes, so the default is not merely in range.
  const std::string other = distort_default == "4" ? "5" : "4";
  // With the default at 9 this runs distort 4. If the default ever became 4, 5 would be used, so
  // the comparison stays one between two different settings.
  ASSERT_EQ(run_vornik(words({"-d", other, "@s.raw", "@other.raw"})).status, 0);
  EXPECT_NE(read_file(dir / "other.raw"), read_file(dir / "plain.raw"));
  EXPECT_EQ(run_vornik(words({"@missing.raw", "@o.raw"})).status, failed);
}

// Help that cannot be written is a failure, told on standard error.
TEST_F(Options, HelpIntoAFullDeviceFails) {
  SKIP_ON_WINDOWS("no /dev/full");
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (const char* option : {"--help", "--version"}) {
    // /dev/full accepts being opened but fails each write with ENOSPC, so the command has to
    // notice that its text did not get out instead of ending with status 0.
    const Outcome o =
        run_shell(std::string("timeout -k 5 60 \"$VORNIK\" ") + option + " >/dev/full");
    EXPECT_EQ(o.status, 255) << option;
    EXPECT_EQ(o.errors, "vornik: cannot write to standard output: No space left on device\n")
        << option;
  }
}

// The rate table of the help, worked out again from the block's arithmetic.
TEST(HelpText, RateTableFollowsFromTheBlockSize) {
  const std::string help = help_text();
  for (const int rate : {8000, 22050, 44100, 48000}) {
    char row[96];
    // At 44100 the row holds 5 * 44100 / 2048 = 107.7 Hz, 44100 / 2048 = 21.5 and 1500000 / 44100
    // = 34 ms, the length of a 1500-sample burst. At 8000 the last value is exactly 187.5; the
    // tiny addition lifts it above the half, so it prints as 188. The field widths must match the
    // help's columns, as the whole row is searched for.
    std::snprintf(row, sizeof row, "  %-7d %6.1f Hz  %5.1f              %4.0f ms\n", rate,
                  5.0 * rate / 2048, rate / 2048.0, 1500000.0 / rate + 1e-9);
    EXPECT_NE(help.find(row), std::string::npos) << row;
  }
}

// ---------------------------------------------------------------------------
// A 16-bit WAV destination.

struct WavFile {
  std::string header;
  // All that follows the header, including the pad byte when there is one.
  std::string data;
};

WavFile split_wav(const std::string& bytes) {
  // A plain PCM header is 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk and 8 for the start
  // of data. The size test is needed because substr throws when its start lies past the end, as it
  // would for a truncated file.
  return {bytes.substr(0, 44), bytes.size() > 44 ? bytes.substr(44) : std::string()};
}

// The same source is written with 8 and with 16 bits, and the 16-bit data is then rebuilt from the
// 8-bit file. Both headers and sizes are worked out from the number of samples, not read from the
// files under test.
TEST_F(Options, SixteenBitWavHoldsTheEightBitSamplesTimes256) {
  // An odd and an even number of samples: the 8-bit file has a pad byte
  // after an odd count, the 16-bit one never needs one.
  for (const std::size_t frames : {std::size_t{5000}, std::size_t{5001}}) {
    SCOPED_TRACE(frames);
    std::vector<std::int64_t> values;
    for (std::size_t i = 0; i < frames; ++i) {
      // Spreads the values over -30000 to 29999, inside the 16-bit range: the first is -30000, the
      // second -22081.
      values.push_back(static_cast<std::int64_t>((i * 7919) % 60000) - 30000);
    }
    // The source's rate of 22050 differs from the 8000 that raw input gets, so the header check
    // below also shows that the rate is carried over.
    write_file(dir / "v.wav", wav({1, 1, 22050, 16}, pcm_bytes(values, 16)));
    const Outcome eight = run_vornik(words({"@v.wav", "@8.wav"}));
    const Outcome sixteen = run_vornik(words({"@v.wav", "@16.wav", "--bits=16"}));
    ASSERT_EQ(eight.status, 0) << eight.errors;
    ASSERT_EQ(sixteen.status, 0) << sixteen.errors;
    EXPECT_EQ(sixteen.errors, "");

    const std::uint32_t samples = static_cast<std::uint32_t>(frames + 2 * SEGMENT);
    const WavFile w8 = split_wav(read_file(dir / "8.wav"));
    const WavFile w16 = split_wav(read_file(dir / "16.wav"));
    // For 5000 frames there are 8000 samples and 16000 data bytes, so the RIFF size is 36 + 16000
    // = 16036. The byte rate is 22050 * 2 = 44100 and each frame takes 2 bytes.
    EXPECT_EQ(w16.header, "RIFF" + le32_bytes(36 + 2 * samples) + "WAVEfmt " + le32_bytes(16) +
                              le16_bytes(1) + le16_bytes(1) + le32_bytes(22050) +
                              le32_bytes(44100) + le16_bytes(2) + le16_bytes(16) + "data" +
                              le32_bytes(2 * samples));
    // 5001 frames give 8001 samples, which the 8-bit file stores as 8002 bytes with the pad; 8000
    // samples need none.
    ASSERT_EQ(w8.data.size(), samples + samples % 2);
    ASSERT_EQ(w16.data.size(), 2u * samples);
    std::string expected;
    // Runs to the number of samples, not to the size of the data, so the 8-bit file's pad byte is
    // not taken for a sample.
    for (std::size_t i = 0; i < samples; ++i) {
      expected += '\0';
      // WAV stores 8-bit samples unsigned and 16-bit ones signed, low byte first. Flipping the top
      // bit makes the sample signed, and the zero byte before it multiplies by 256: 0xC0 becomes
      // 0x40, and 00 40 reads as 16384 = 64 * 256.
      expected += static_cast<char>(static_cast<unsigned char>(w8.data[i]) ^ 0x80u);
    }
    EXPECT_EQ(w16.data, expected);
  }
}

// Through a pipe the header starts with the "to the end" sizes and is mended
// once the length is known, for 16 bits as for 8.
TEST_F(Options, SixteenBitHeaderIsMendedAfterASourceFromAPipe) {
  SKIP_ON_WINDOWS("no POSIX shell to pipe the source in");
  write_file(dir / "v.raw", noise(3 * BLOCK + 1, 7));
  const Outcome o = run_shell("cd " + shell_word(dir.path()) +
                              " && cat v.raw | timeout -k 5 60 \"$VORNIK\" - 16.wav --bits=16");
  ASSERT_EQ(o.status, 0) << o.errors;
  // 12289 + 3000 = 15289 samples, so the file must have 44 + 30578 = 30622 bytes.
  const std::uint32_t samples = 3 * BLOCK + 1 + 2 * SEGMENT;
  const std::string bytes = read_file(dir / "16.wav");
  ASSERT_EQ(bytes.size(), 44u + 2 * samples);
  // Offset 4 holds the RIFF size and offset 40 the data size, the two fields that depend on the
  // length. Both must hold the final values here: 30614 and 30578.
  EXPECT_EQ(bytes.substr(4, 4), le32_bytes(36 + 2 * samples));
  EXPECT_EQ(bytes.substr(40, 4), le32_bytes(2 * samples));
  // Twelve bytes from offset 24: rate, byte rate, bytes per frame and bits per sample. A raw
  // source carries no rate, and 8000 is what the header gets.
  EXPECT_EQ(bytes.substr(24, 12), le32_bytes(8000) + le32_bytes(16000) + le16_bytes(2) +
                                       le16_bytes(16));
}

// sox reads the 16-bit file as 16-bit signed samples, each the 8-bit file's
// sample times 256.
TEST_F(Options, SoxReadsSixteenBitsAsTheEightBitSamplesTimes256) {
  SKIP_ON_WINDOWS("no POSIX shell to run sox in");
  if (!on_path("sox")) GTEST_SKIP() << "sox is not installed (scripts/install-packages tests)";
  write_file(dir / "v.raw", noise(2 * BLOCK + 301, 9));
  // The steps are joined with &&, so one that fails stops the rest and shows in the status. Only
  // soxi prints to standard output, which is why the output can be compared with "16" alone.
  const Outcome o = run_shell(
      "cd " + shell_word(dir.path()) +
      " && timeout -k 5 60 \"$VORNIK\" v.raw 8.wav"
      " && timeout -k 5 60 \"$VORNIK\" --bits 16 v.raw 16.wav"
      " && timeout -k 5 60 sox 8.wav -t raw -e signed-integer -b 8 8.raw"
      " && timeout -k 5 60 sox 16.wav -t raw -e signed-integer -b 16 -L 16.raw"
      " && timeout -k 5 60 soxi -b 16.wav");
  ASSERT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.output, "16\n");
  const std::string eight = read_file(dir / "8.raw");
  const std::string sixteen = read_file(dir / "16.raw");
  ASSERT_EQ(eight.size(), 2 * BLOCK + 301 + 2 * SEGMENT);
  ASSERT_EQ(sixteen.size(), 2 * eight.size());
  // Mismatches are counted and reported once; a check per sample could print thousands of
  // failures.
  std::size_t differ = 0;
  for (std::size_t i = 0; i < eight.size(); ++i) {
    // Joins the low and the high byte, then reads the result as signed. The casts to unsigned char
    // keep a byte of 0x80 or more from spreading its sign over the upper bits: 00 C0 gives 0xC000,
    // which is -16384 = 256 * -64.
    const int value = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<unsigned char>(sixteen[2 * i]) |
                                   (static_cast<unsigned char>(sixteen[2 * i + 1]) << 8)));
    if (value != 256 * static_cast<signed char>(eight[i])) ++differ;
  }
  EXPECT_EQ(differ, 0u);
}

// ---------------------------------------------------------------------------
// The gate.

// Noise of peak magnitude `peak` exactly (it is reached), `length` bytes.
std::string noise_of_peak(std::size_t length, int peak, unsigned seed) {
  std::string bytes = noise(length, seed);
  for (char& c : bytes) {
    // The remainder keeps the sign of its left operand, so the values fall within -peak to peak:
    // with peak 12, 127 becomes 10 and -128 becomes -11. Peak 0 turns each byte into zero, and
    // peak 128 changes nothing.
    const int v = static_cast<signed char>(c) % (peak + 1);
    c = static_cast<char>(static_cast<signed char>(v));
  }
  // The remainders alone may miss the peak, so one byte is set to it. It is the negative side
  // because a signed byte reaches 128 only as -128. With a peak above zero, the length must be at
  // least 1.
  if (peak > 0) bytes[length / 3] = static_cast<char>(static_cast<signed char>(-peak));
  return bytes;
}

// A row pairs a peak with a level just above or below it, so that the rows bracket the point where
// silencing begins.
struct GateRow {
  int quiet_peak;  // the middle block's peak magnitude
  const char* gate;
  bool silenced;
};

// Loud, quiet, loud and a short loud piece: only the quiet block may change,
// and only into zeros; every other byte, the bursts included, stays the
// ungated run's.
TEST_F(Options, GateSilencesOnlyTheBlockQuieterThanItsLevel) {
  // Levels are relative to 128, as 20 * log10(peak / 128). Peak 1 lies at -42.1 dBFS, below -42
  // but not below -43; 12 lies at -20.6 and 13 at -19.9, either side of -20. Peak 128 is exactly 0
  // and is kept at gate 0, so a block must be strictly below the level. "-0020" keeps peak 13,
  // which shows it is read in decimal: read as octal it would be -16, and the block would be
  // silenced.
  const std::vector<GateRow> rows = {
      {0, "-120", true},  {1, "-120", false}, {1, "-40", true},  {2, "-40", false},
      {1, "-42", true},   {1, "-43", false},  {12, "-20", true}, {13, "-20", false},
      {64, "-6", true},   {65, "-6", false},  {127, "0", true},  {128, "0", false},
      // Signs and leading zeros change no level.
      {127, "+0", true},  {128, "-0", false}, {12, "-020", true}, {13, "-0020", false},
  };
  for (const GateRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.quiet_peak) + " at " + row.gate);
    const std::string source = noise(BLOCK, 1) + noise_of_peak(BLOCK, row.quiet_peak, 2) +
                               noise(BLOCK, 3) + noise(1000, 4);
    write_file(dir / "g.raw", source);
    const std::string ungated = six_argument_bytes({"400", "14", "9", "1"}, "@g.raw");
    const Outcome o = run_vornik(words({"@g.raw", "@o.raw", "--gate=" + std::string(row.gate)}));
    ASSERT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.errors, "");
    std::string expected = ungated;
    // Skips the opening burst and the first block, then zeros exactly one block: output bytes 5596
    // to 9691. The length stays the same, so all later bytes remain comparable with the ungated
    // run.
    if (row.silenced) expected.replace(SEGMENT + BLOCK, BLOCK, BLOCK, '\0');
    const std::string gated = read_file(dir / "o.raw");
    ASSERT_EQ(gated.size(), expected.size());
    EXPECT_EQ(gated, expected);
    // A quiet block that the levelling makes loud: the gate is what keeps it quiet.
    if (row.silenced && row.quiet_peak > 0) {
      // Without the gate this block must come out as something other than zeros, otherwise the row
      // would pass even if the gate did nothing. Peak 0 is left out, since its input is already
      // silent.
      EXPECT_NE(ungated.substr(SEGMENT + BLOCK, BLOCK), std::string(BLOCK, '\0'));
    }
  }
}

// The final short piece is gated on its own r bytes, and in a WAV
// destination silence is the middle value of its encoding.
TEST_F(Options, GateTakesTheFinalPieceOnItsOwnBytesInEveryDestination) {
  const std::size_t tail = 1000;
  // The loud block comes first and the quiet piece has peak 1, at -42.1 dBFS. A gate of -40
  // therefore silences the last 1000 bytes only if they are measured apart from the block before
  // them.
  write_file(dir / "g.raw", noise(BLOCK, 1) + noise_of_peak(tail, 1, 5));
  const std::string ungated = six_argument_bytes({"400", "14", "9", "1"}, "@g.raw");
  std::string expected = ungated;
  // Only the piece itself becomes zero; the closing burst after it must match the ungated run.
  expected.replace(SEGMENT + BLOCK, tail, tail, '\0');

  ASSERT_EQ(run_vornik(words({"--gate=-40", "@g.raw", "@o.raw"})).status, 0);
  EXPECT_EQ(read_file(dir / "o.raw"), expected);

  ASSERT_EQ(run_vornik(words({"--gate=-40", "@g.raw", "@o.wav"})).status, 0);
  std::string unsigned_expected = expected;
  // The 8-bit WAV holds the raw samples with the top bit flipped, so the silenced zeros are
  // expected as 0x80.
  for (char& c : unsigned_expected) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0x80u);
  // Here the data has 4096 + 1000 + 3000 = 8096 bytes and needs no pad; the line keeps the
  // expectation right if the tail is given an odd length.
  if (unsigned_expected.size() % 2 != 0) unsigned_expected += '\0';  // the pad byte
  EXPECT_EQ(split_wav(read_file(dir / "o.wav")).data, unsigned_expected);

  ASSERT_EQ(run_vornik(words({"--gate=-40", "--bits=16", "@g.raw", "@o16.wav"})).status, 0);
  const std::string data16 = split_wav(read_file(dir / "o16.wav")).data;
  ASSERT_EQ(data16.size(), 2 * expected.size());
  // Each sample takes two bytes, so offset and length double: 2000 bytes from 11192. Signed 16-bit
  // silence is zero in both bytes.
  EXPECT_EQ(data16.substr(2 * (SEGMENT + BLOCK), 2 * tail), std::string(2 * tail, '\0'));
}

}  // namespace
