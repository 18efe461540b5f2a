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
#include <vector>

#include "app/diagnostics.h"
#include "app/help_text.h"
#include "core/stages/cpu_path.h"
#include "platform.h"
#include "process.h"
#include "wav_files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BLOCK = 4096;
constexpr std::size_t SEGMENT = 1500;
const char* const TRY_HELP = "Try 'vornik --help'.\n";

class Options : public ::testing::Test {
 protected:
  void SetUp() override { write_file(dir / "s.raw", noise(2 * BLOCK + 777, 25)); }

  // "@" at the start of a word stands for the test's folder.
  std::vector<std::string> words(const std::vector<std::string>& args) const {
    std::vector<std::string> out;
    for (const std::string& w : args) {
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
    const Outcome o = run_vornik(words(args));
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.errors, "");
    const std::string bytes = read_file(reference);
    fs::remove(reference);
    return bytes;
  }

  TempDir dir;
};

struct RunRow {
  const char* what;
  std::vector<std::string> args;      // writes @o.raw
  std::vector<std::string> same_as;   // the six-argument settings that give its bytes
};

TEST_F(Options, EachSpellingGivesTheSixArgumentBytesOfItsSettings) {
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
  };
  for (const RunRow& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string expected = six_argument_bytes(row.same_as);
    const Outcome o = run_vornik(words(row.args));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.output, "");
    EXPECT_EQ(read_file(dir / "o.raw"), expected);
    fs::remove(dir / "o.raw");
  }
}

struct FaultRow {
  const char* what;
  std::vector<std::string> args;
  std::string says;  // the first line, after "vornik: "
};

TEST_F(Options, EachStrictFaultIsOneLineAndAPointerToHelpWithNothingCreated) {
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
       "--bits=16 needs a WAV destination, a name ending in .wav; " +
           ::quoted((dir / "o.raw").string()) + " gets raw 8-bit samples"},
      {"bits 16 for standard output", {"--bits=16", "@s.raw", "-"},
       "--bits=16 needs a WAV destination, a name ending in .wav; \"-\" gets raw 8-bit samples"},
      {"a positive gate", {"--gate=40", "@s.raw", "@o.raw"},
       "--gate takes a level in dBFS, a whole number from -120 to 0, not \"40\""},
      {"a gate below its range", {"--gate=-121", "@s.raw", "@o.raw"},
       "--gate takes a level in dBFS, a whole number from -120 to 0, not \"-121\""},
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
       "one source and one destination are taken; " + ::quoted((dir / "t.raw").string()) +
           " would be a third name"},
      {"--help after --", {"--", "@s.raw", "@o.raw", "--help"},
       "one source and one destination are taken; \"--help\" would be a third name"},
      // Left to right: a fault before --help is told, not the help.
      {"a fault before --help", {"--nope", "--help"}, "unknown option \"--nope\""},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome o = run_vornik(words(row.args));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, "vornik: " + row.says + "\n" + TRY_HELP);
    EXPECT_EQ(o.output, "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"s.raw"});
  }
}

// A destination that only its name calls a WAV but that leads to a passed
// descriptor gets raw samples, so 16 bits are refused for it too.
TEST_F(Options, SixteenBitsAreRefusedForAPassedDescriptorNamedAsAWav) {
  SKIP_ON_WINDOWS("no /dev/stdout, so no name leads to a passed descriptor");
  fs::create_symlink("/dev/stdout", dir / "out.wav");
  const Outcome o = run_vornik(words({"--bits=16", "@s.raw", "@out.wav"}));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, "vornik: --bits=16 needs a WAV destination, a name ending in .wav; " +
                          ::quoted((dir / "out.wav").string()) +
                          " is a descriptor, which gets raw 8-bit samples\n" + TRY_HELP);
  EXPECT_EQ(o.output, "");
  // Without --bits the same name runs, as raw samples on standard output.
  const Outcome raw = run_vornik(words({"@s.raw", "@out.wav"}));
  EXPECT_EQ(raw.status, 0) << raw.errors;
  EXPECT_EQ(raw.output, six_argument_bytes({"400", "14", "9", "1"}));
}

// "--" lets a name start with "-"; before it such a word is an option.
TEST_F(Options, DoubleDashEndsTheOptionsSoANameMayStartWithADash) {
  const std::string expected = six_argument_bytes({"400", "14", "9", "0"});
  fs::copy_file(dir / "s.raw", dir / "-s.raw");
  const Outcome o = run_vornik_with({"--click=off", "--", "-s.raw", "--o.raw"}, "", dir.path());
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(read_file(dir / "--o.raw"), expected);
  const Outcome dot = run_vornik_with({"./-s.raw", "o.raw", "--click=off"}, "", dir.path());
  EXPECT_EQ(dot.status, 0) << dot.errors;
  EXPECT_EQ(read_file(dir / "o.raw"), expected);
}

// The six-argument form's words that start with "-" are not options: they
// keep their forgiving meaning, and a wrong count still gets the banner.
TEST_F(Options, DashWordsOfTheSixArgumentFormAreNotOptions) {
  const Outcome negative = run_vornik(words({"@s.raw", "@o.raw", "400", "14", "--5", "-1"}));
  EXPECT_EQ(negative.status, 0);
  EXPECT_EQ(negative.errors,
            "vornik: distort \"--5\" is not a number; reading it as 0, which is below 1; "
            "using 1\n");
  EXPECT_EQ(read_file(dir / "o.raw"), six_argument_bytes({"400", "14", "1", "-1"}));
  const Outcome three = run_vornik(words({"@s.raw", "@o.raw", "-x"}));
  EXPECT_EQ(three.status, 1);
  EXPECT_NE(three.output.find("USAGE: vornik"), std::string::npos);
  EXPECT_NE(three.errors.find("3 arguments given; 6 are needed"), std::string::npos);
  EXPECT_NE(three.errors.find("vornik --help"), std::string::npos);
}

TEST_F(Options, HelpAndVersionGoToStandardOutputWithStatusZero) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"@s.raw", "@o.raw", "--help"},
        {"--help", "--nope"}, {"--distort=4", "--help", "x"}}) {
    const Outcome o = run_vornik(words(args));
    EXPECT_EQ(o.status, 0) << args.size();
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.output, help_text());
  }
  const std::string help = help_text();
  for (const char* holds :
       {"vornik SOURCE DEST [OPTION]...", "vornik SOURCE DEST CUTOFF RESONANCE DISTORT CLICK",
        "--distort=N", "--click=on|off", "--bits=8|16", "--gate=DB", "--help", "--version",
        "WAV", "5/2048", "19.5 Hz", "107.7 Hz", "  vornik voice.wav robot.wav\n"}) {
    EXPECT_NE(help.find(holds), std::string::npos) << holds;
  }
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"@s.raw", "--version", "@o.raw"}}) {
    const Outcome o = run_vornik(words(args));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.output, std::string("vornik " VORNIK_VERSION "\ncode path: ") +
                            cpu_path_name(best_cpu_path()) +
                            "\nCopyright (c) 2026 the Vornik authors; released under the MIT "
                            "licence.\n");
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"s.raw"});
}

// Help that cannot be written is a failure, told on standard error.
TEST_F(Options, HelpIntoAFullDeviceFails) {
  const std::string full = full_device();
  if (full.empty()) GTEST_SKIP() << "no device here that is always full (Windows has none)";
  for (const char* option : {"--help", "--version"}) {
    const Outcome o = run_vornik_into(full, {option});
    EXPECT_EQ(o.status, 255) << option;
    EXPECT_EQ(o.errors, "vornik: cannot write to standard output: No space left on device\n")
        << option;
  }
}

// The help ends by naming the manual as this system has it: the page man
// shows, or on Windows, which has no man, the vornik.txt of its zip.
TEST(HelpText, EndsWithTheManualAsThisSystemHasIt) {
  const std::string help = help_text();
#ifdef _WIN32
  const std::string ending = "vornik.txt, beside\nvornik.exe, has the details.\n";
  EXPECT_EQ(help.find("man vornik"), std::string::npos) << help;
#else
  const std::string ending = "'man vornik' has the\ndetails.\n";
#endif
  ASSERT_GE(help.size(), ending.size());
  EXPECT_EQ(help.substr(help.size() - ending.size()), ending);
  // No line is wider than a terminal of 80 columns.
  std::size_t line_start = 0;
  for (std::size_t end = help.find('\n'); end != std::string::npos;
       line_start = end + 1, end = help.find('\n', line_start)) {
    EXPECT_LE(end - line_start, 79u) << help.substr(line_start, end - line_start);
  }
}

// The rate table of the help, worked out again from the block's arithmetic.
TEST(HelpText, RateTableFollowsFromTheBlockSize) {
  const std::string help = help_text();
  for (const int rate : {8000, 22050, 44100, 48000}) {
    char row[96];
    std::snprintf(row, sizeof row, "  %-7d %6.1f Hz  %5.1f              %4.0f ms\n", rate,
                  5.0 * rate / 2048, rate / 2048.0, 1500000.0 / rate + 1e-9);
    EXPECT_NE(help.find(row), std::string::npos) << row;
  }
}

// ---------------------------------------------------------------------------
// A 16-bit WAV destination.

struct WavFile {
  std::string header;
  std::string data;
};

WavFile split_wav(const std::string& bytes) {
  return {bytes.substr(0, 44), bytes.size() > 44 ? bytes.substr(44) : std::string()};
}

TEST_F(Options, SixteenBitWavHoldsTheEightBitSamplesTimes256) {
  // An odd and an even number of samples: the 8-bit file has a pad byte
  // after an odd count, the 16-bit one never needs one.
  for (const std::size_t frames : {std::size_t{5000}, std::size_t{5001}}) {
    SCOPED_TRACE(frames);
    std::vector<std::int64_t> values;
    for (std::size_t i = 0; i < frames; ++i) {
      values.push_back(static_cast<std::int64_t>((i * 7919) % 60000) - 30000);
    }
    write_file(dir / "v.wav", wav({1, 1, 22050, 16}, pcm_bytes(values, 16)));
    const Outcome eight = run_vornik(words({"@v.wav", "@8.wav"}));
    const Outcome sixteen = run_vornik(words({"@v.wav", "@16.wav", "--bits=16"}));
    ASSERT_EQ(eight.status, 0) << eight.errors;
    ASSERT_EQ(sixteen.status, 0) << sixteen.errors;
    EXPECT_EQ(sixteen.errors, "");

    const std::uint32_t samples = static_cast<std::uint32_t>(frames + 2 * SEGMENT);
    const WavFile w8 = split_wav(read_file(dir / "8.wav"));
    const WavFile w16 = split_wav(read_file(dir / "16.wav"));
    EXPECT_EQ(w16.header, "RIFF" + le32_bytes(36 + 2 * samples) + "WAVEfmt " + le32_bytes(16) +
                              le16_bytes(1) + le16_bytes(1) + le32_bytes(22050) +
                              le32_bytes(44100) + le16_bytes(2) + le16_bytes(16) + "data" +
                              le32_bytes(2 * samples));
    ASSERT_EQ(w8.data.size(), samples + samples % 2);
    ASSERT_EQ(w16.data.size(), 2u * samples);
    std::string expected;
    for (std::size_t i = 0; i < samples; ++i) {
      expected += '\0';
      expected += static_cast<char>(static_cast<unsigned char>(w8.data[i]) ^ 0x80u);
    }
    EXPECT_EQ(w16.data, expected);
  }
}

// Through a pipe the header starts with the "to the end" sizes and is mended
// once the length is known, for 16 bits as for 8.
TEST_F(Options, SixteenBitHeaderIsMendedAfterASourceFromAPipe) {
  const Outcome o = run_vornik_with({"-", "16.wav", "--bits=16"}, noise(3 * BLOCK + 1, 7),
                                    dir.path());
  ASSERT_EQ(o.status, 0) << o.errors;
  const std::uint32_t samples = 3 * BLOCK + 1 + 2 * SEGMENT;
  const std::string bytes = read_file(dir / "16.wav");
  ASSERT_EQ(bytes.size(), 44u + 2 * samples);
  EXPECT_EQ(bytes.substr(4, 4), le32_bytes(36 + 2 * samples));
  EXPECT_EQ(bytes.substr(40, 4), le32_bytes(2 * samples));
  EXPECT_EQ(bytes.substr(24, 12), le32_bytes(8000) + le32_bytes(16000) + le16_bytes(2) +
                                       le16_bytes(16));
}

// sox reads the 16-bit file as 16-bit signed samples, each the 8-bit file's
// sample times 256.
TEST_F(Options, SoxReadsSixteenBitsAsTheEightBitSamplesTimes256) {
  SKIP_ON_WINDOWS("the test pipes it through sox in a POSIX shell line; "
                  "no sox or shell for Windows is installed here");
  if (!on_path("sox")) GTEST_SKIP() << "sox is not installed (scripts/install-packages tests)";
  write_file(dir / "v.raw", noise(2 * BLOCK + 301, 9));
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
  std::size_t differ = 0;
  for (std::size_t i = 0; i < eight.size(); ++i) {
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
    const int v = static_cast<signed char>(c) % (peak + 1);
    c = static_cast<char>(static_cast<signed char>(v));
  }
  if (peak > 0) bytes[length / 3] = static_cast<char>(static_cast<signed char>(-peak));
  return bytes;
}

struct GateRow {
  int quiet_peak;  // the middle block's peak magnitude
  const char* gate;
  bool silenced;
};

// Loud, quiet, loud and a short loud piece: only the quiet block may change,
// and only into zeros; every other byte, the bursts included, stays the
// ungated run's.
TEST_F(Options, GateSilencesOnlyTheBlockQuieterThanItsLevel) {
  const std::vector<GateRow> rows = {
      {0, "-120", true},  {1, "-120", false}, {1, "-40", true},  {2, "-40", false},
      {1, "-42", true},   {1, "-43", false},  {12, "-20", true}, {13, "-20", false},
      {64, "-6", true},   {65, "-6", false},  {127, "0", true},  {128, "0", false},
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
    if (row.silenced) expected.replace(SEGMENT + BLOCK, BLOCK, BLOCK, '\0');
    const std::string gated = read_file(dir / "o.raw");
    ASSERT_EQ(gated.size(), expected.size());
    EXPECT_EQ(gated, expected);
    // A quiet block that the levelling makes loud: the gate is what keeps it quiet.
    if (row.silenced && row.quiet_peak > 0) {
      EXPECT_NE(ungated.substr(SEGMENT + BLOCK, BLOCK), std::string(BLOCK, '\0'));
    }
  }
}

// The final short piece is gated on its own r bytes, and in a WAV
// destination silence is the middle value of its encoding.
TEST_F(Options, GateTakesTheFinalPieceOnItsOwnBytesInEveryDestination) {
  const std::size_t tail = 1000;
  write_file(dir / "g.raw", noise(BLOCK, 1) + noise_of_peak(tail, 1, 5));
  const std::string ungated = six_argument_bytes({"400", "14", "9", "1"}, "@g.raw");
  std::string expected = ungated;
  expected.replace(SEGMENT + BLOCK, tail, tail, '\0');

  ASSERT_EQ(run_vornik(words({"--gate=-40", "@g.raw", "@o.raw"})).status, 0);
  EXPECT_EQ(read_file(dir / "o.raw"), expected);

  ASSERT_EQ(run_vornik(words({"--gate=-40", "@g.raw", "@o.wav"})).status, 0);
  std::string unsigned_expected = expected;
  for (char& c : unsigned_expected) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0x80u);
  if (unsigned_expected.size() % 2 != 0) unsigned_expected += '\0';  // the pad byte
  EXPECT_EQ(split_wav(read_file(dir / "o.wav")).data, unsigned_expected);

  ASSERT_EQ(run_vornik(words({"--gate=-40", "--bits=16", "@g.raw", "@o16.wav"})).status, 0);
  const std::string data16 = split_wav(read_file(dir / "o16.wav")).data;
  ASSERT_EQ(data16.size(), 2 * expected.size());
  EXPECT_EQ(data16.substr(2 * (SEGMENT + BLOCK), 2 * tail), std::string(2 * tail, '\0'));
}

}  // namespace
