// The command on WAVs end to end: a WAV source gives the output of its
// samples as the sox recipe makes them, from a file or a pipe; a destination
// named *.wav holds the raw output as unsigned bytes behind a 44-byte header
// whose sizes are right however the source came; and a raw source's first
// bytes, read to tell its format, are never lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/diagnostics.h"
#include "core/engine/engine.h"
#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"
#include "same_bytes.h"
#include "wav_files.h"

namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

constexpr std::size_t BURSTS = 3000;

class WavCommand : public ::testing::Test {
 protected:
  // Runs the command with the usual settings; the test fails on any message.
  void vornik(const std::string& source, const std::string& dest) {
    const Outcome o = run_vornik({path(source), path(dest), "400", "14", "9", "1"});
    EXPECT_EQ(o.status, 0) << source << " -> " << dest << ": " << o.errors;
    EXPECT_EQ(o.errors, "") << source << " -> " << dest;
  }

  // A /bin/sh line in the test's folder.
  Outcome shell(const std::string& line) {
    return run_shell("cd " + shell_word(dir.path()) + " || exit 1; " + line);
  }

  // The command run in the test's folder with the usual settings after
  // `names` (shell words), so that a name can be given with no folder.
  // POSIX systems only (a shell line).
  Outcome run_vornik_in(const std::string& names) {
    return shell("\"$VORNIK\" " + names + " 400 14 9 1");
  }

  std::string path(const std::string& name) const {
    return name == "-" ? name : (dir / name).string();
  }

  TempDir dir;
};

// The header the command writes, spelled out field by field.
std::string expected_header(std::uint32_t rate, std::uint32_t samples) {
  return "RIFF" + le32_bytes(36 + samples + samples % 2) + "WAVEfmt " + le32_bytes(16) +
         le16_bytes(1) + le16_bytes(1) + le32_bytes(rate) + le32_bytes(rate) + le16_bytes(1) +
         le16_bytes(8) + "data" + le32_bytes(samples);
}

std::string flipped(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0x80u);
  return bytes;
}

// What a WAV destination must hold for a raw output: the header, the
// output's bytes as unsigned samples, and a pad byte after an odd count.
std::string wav_of(const std::string& raw_output, std::uint32_t rate) {
  const auto n = static_cast<std::uint32_t>(raw_output.size());
  return expected_header(rate, n) + flipped(raw_output) + (n % 2 != 0 ? "\0"s : ""s);
}

TEST_F(WavCommand, WavDestinationHoldsTheRawOutputBehindItsHeader) {
  // An odd and an even sample count: the pad byte comes and goes.
  for (const std::size_t length : {2 * 4096 + 99, 4096 + 100}) {
    SCOPED_TRACE(length);
    write_file(dir / "s.raw", noise(length, 4));
    vornik("s.raw", "o.raw");
    const std::string raw = read_file(dir / "o.raw");
    ASSERT_EQ(raw.size(), length + BURSTS);
    for (const char* name : {"o.wav", "O.WAV", "o.Wav", "o.wave", "O.WAVE"}) {
      vornik("s.raw", name);
      EXPECT_SAME_BYTES(read_file(dir / name), wav_of(raw, 8000)) << name;
    }
    // A name that is the extension alone, given as it stands (no folder
    // before it), is a WAV's name too.
    for (const char* name : {".wav", ".WAVE"}) {
#ifdef _WIN32
      vornik("s.raw", name);
#else
      const Outcome o = run_vornik_in(std::string("s.raw ") + name);
      EXPECT_EQ(o.status, 0) << name << ": " << o.errors;
#endif
      EXPECT_SAME_BYTES(read_file(dir / name), wav_of(raw, 8000)) << name;
    }
    // Only the name's end counts: these stay raw.
    for (const char* name : {"o.wav.raw", "o.waves", "wav", "wave"}) {
      vornik("s.raw", name);
      EXPECT_SAME_BYTES(read_file(dir / name), raw) << name;
#ifndef _WIN32
      const Outcome o = run_vornik_in(std::string("s.raw ") + name);
      EXPECT_EQ(o.status, 0) << name << ": " << o.errors;
      EXPECT_SAME_BYTES(read_file(dir / name), raw) << name << " as it stands";
#endif
    }
  }
}

// A name that says another audio format: as the destination it is refused
// before anything is created or written, with the names to use instead; as
// the source it is read when it is a WAV (and refused otherwise, in
// wav_refusal_test.cpp).
TEST_F(WavCommand, AnotherFormatsNameIsNoDestination) {
  write_file(dir / "s.raw", noise(4096 + 100, 4));
  for (const char* name : {"o.mp3", "o.flac", "o.OGG", "o.oga", "o.opus", "o.aif", "o.aiff",
                           "o.aifc", "o.caf", "o.m4a", "o.wma"}) {
    for (const bool had_old : {false, true}) {
      if (had_old) write_file(dir / name, "old bytes");
      const Outcome o = run_vornik({path("s.raw"), path(name), "400", "14", "9", "1"});
      EXPECT_EQ(o.status, 255) << name;
      EXPECT_EQ(o.errors.rfind("vornik: cannot write destination \"", 0), 0u) << o.errors;
      for (const char* word :
           {"its name says", "writes only WAV and raw samples", ".wav", ".raw"}) {
        EXPECT_NE(o.errors.find(word), std::string::npos) << name << ": " << o.errors;
      }
      const std::vector<std::string> left =
          had_old ? std::vector<std::string>{name, "s.raw"} : std::vector<std::string>{"s.raw"};
      EXPECT_EQ(names_in(dir.path()), left) << name;
      if (had_old) {
        EXPECT_EQ(read_file(dir / name), "old bytes") << name;
      }
      fs::remove(dir / name);
    }
  }
  // A WAV so named is still a WAV.
  write_file(dir / "take.flac", wav({1, 1, 8000, 16}, pcm_bytes({0, 1000, -1000, 20}, 16)));
  vornik("take.flac", "o.wav");
}

TEST_F(WavCommand, WavSourceKeepsItsRateAndGivesTheOutputOfItsSamples) {
  // 16-bit mono: the 8-bit sample is (s + 128) >> 8, 127 from 32640 up.
  std::vector<std::int64_t> values;
  std::string samples;
  const std::string bytes = noise(2 * (4096 + 777), 5);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto s = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8));
    values.push_back(s);
    samples += static_cast<char>(s >= 32640 ? 127 : (s + 128) >> 8);
  }
  write_file(dir / "in.wav", wav({1, 1, 22050, 16}, pcm_bytes(values, 16)));
  write_file(dir / "samples.raw", samples);
  vornik("samples.raw", "expected.raw");
  const std::string expected = read_file(dir / "expected.raw");
  vornik("in.wav", "o.raw");
  EXPECT_SAME_BYTES(read_file(dir / "o.raw"), expected);
  vornik("in.wav", "o.wav");
  EXPECT_SAME_BYTES(read_file(dir / "o.wav"), wav_of(expected, 22050));
  const Outcome to_stdout = run_vornik({path("in.wav"), "-", "400", "14", "9", "1"});
  EXPECT_SAME_BYTES(to_stdout.output, expected) << "standard output stays raw";
}

// The README's recipe in two steps and the command in one give the same bytes,
// for a WAV from sox and one from espeak-ng's standard output (whose sizes
// are the "to the end" placeholder), from a file and from a pipe.
TEST_F(WavCommand, OneCommandGivesTheTwoStepRecipesBytes) {
  SKIP_ON_WINDOWS("no POSIX shell to run sox and espeak-ng in");
  const Outcome made = shell(
      "sox -n -r 11025 -b 24 -c 3 sox.wav synth 1.3 sine 300 sine 440 sine 1000 gain -1 && "
      "espeak-ng --stdout 'one command' > espeak.wav");
  ASSERT_EQ(made.status, 0) << made.errors;
  for (const char* source : {"sox.wav", "espeak.wav"}) {
    SCOPED_TRACE(source);
    const Outcome recipe = shell("sox -D "s + source +
                                 " -t raw -e signed-integer -b 8 -c 1 recipe.raw && \"$VORNIK\" "
                                 "recipe.raw expected.raw 400 14 9 1");
    ASSERT_EQ(recipe.status, 0) << recipe.errors;
    const std::string expected = read_file(dir / "expected.raw");
    vornik(source, "o.raw");
    EXPECT_SAME_BYTES(read_file(dir / "o.raw"), expected);
    const Outcome piped = shell("cat "s + source + " | \"$VORNIK\" - - 400 14 9 1");
    EXPECT_EQ(piped.status, 0) << piped.errors;
    EXPECT_SAME_BYTES(piped.output, expected);
  }
}

// From a pipe the length is not known until the end: the header is written
// again then, so the file is the same as from a file source.
TEST_F(WavCommand, PipedSourceGivesTheSameWavDestination) {
  SKIP_ON_WINDOWS("no POSIX shell to pipe a source in with");
  write_file(dir / "s.raw", noise(3 * 4096 + 5, 6));
  write_file(dir / "s.wav", wav({1, 2, 16000, 16}, noise(4 * (4096 + 3), 7)));
  for (const char* source : {"s.raw", "s.wav"}) {
    SCOPED_TRACE(source);
    vornik(source, "file.wav");
    const Outcome piped = shell("cat "s + source + " | \"$VORNIK\" - piped.wav 400 14 9 1");
    EXPECT_EQ(piped.status, 0) << piped.errors;
    EXPECT_EQ(piped.errors, "");
    EXPECT_SAME_BYTES(read_file(dir / "piped.wav"), read_file(dir / "file.wav"));
  }
}

// sox reads the destination back as the samples the raw output holds.
TEST_F(WavCommand, SoxReadsTheWavDestinationBack) {
  SKIP_ON_WINDOWS("no POSIX shell to run sox in");
  write_file(dir / "s.raw", noise(4096 + 1001, 8));
  vornik("s.raw", "o.raw");
  vornik("s.raw", "o.wav");
  const Outcome info = shell("soxi -r o.wav && soxi -c o.wav && soxi -s o.wav && soxi -e o.wav && "
                             "sox o.wav -t raw -e signed-integer -b 8 back.raw");
  EXPECT_EQ(info.status, 0) << info.errors;
  EXPECT_EQ(info.errors, "");
  EXPECT_EQ(info.output, "8000\n1\n" + std::to_string(4096 + 1001 + BURSTS) +
                             "\nUnsigned Integer PCM\n");
  EXPECT_SAME_BYTES(read_file(dir / "back.raw"), read_file(dir / "o.raw"));
}

// A FIFO named *.wav cannot be rewound: from a file source the sizes are
// known up front and right; from a pipe the header says "to the end", as a
// pipe's WAV does, and one line says so. sox reads both.
TEST_F(WavCommand, FifoDestinationGetsSizesUpFrontOrThePlaceholder) {
  SKIP_ON_WINDOWS("no FIFOs");
  write_file(dir / "s.raw", noise(2 * 4096 + 77, 9));
  vornik("s.raw", "o.raw");
  vornik("s.raw", "o.wav");
  const std::string raw = read_file(dir / "o.raw");
  ASSERT_EQ(shell("mkfifo f.wav").status, 0);
  const Outcome known = shell(
      "timeout -k 5 60 cat f.wav > got.wav & "
      "timeout -k 5 60 \"$VORNIK\" s.raw f.wav 400 14 9 1; s=$?; wait; exit $s");
  EXPECT_EQ(known.status, 0) << known.errors;
  EXPECT_EQ(known.errors, "");
  EXPECT_SAME_BYTES(read_file(dir / "got.wav"), read_file(dir / "o.wav"));

  const Outcome unknown = shell("timeout -k 5 60 cat f.wav > got.wav & "
                                "cat s.raw | timeout -k 5 60 \"$VORNIK\" - f.wav "
                                "400 14 9 1; s=$?; wait; exit $s");
  EXPECT_EQ(unknown.status, 0) << unknown.errors;
  EXPECT_EQ(unknown.errors,
            "vornik: destination \"f.wav\" cannot be rewound to give its length afterwards; its "
            "WAV header says \"to the end\", as one written to a pipe does\n");
  const std::string got = read_file(dir / "got.wav");
  const std::string placeholder = expected_header(8000, 0x7ffff000u);
  EXPECT_EQ(got.substr(0, 44), placeholder);
  // An odd count: no pad byte, which readers of "to the end" would take for
  // one more sample.
  ASSERT_EQ(raw.size() % 2, 1u);
  EXPECT_EQ(got.substr(44), flipped(raw)) << "the samples, and nothing after them";
  const Outcome back = shell("sox -D got.wav -t raw -e signed-integer -b 8 back.raw");
  EXPECT_EQ(back.status, 0) << back.errors;
  EXPECT_SAME_BYTES(read_file(dir / "back.raw"), raw);
}

// A WAV holds at most 4294967258 samples: an output known to be larger (a
// sparse source of 4 GiB less the bursts, plus one) is refused before
// anything is created or written, naming the limit and the raw samples to
// write instead. (A pipe that grows past it: LargeInput.)
TEST_F(WavCommand, OutputTooLargeForAWavIsRefusedUpFront) {
  const std::uint64_t largest_fitting = 0xffffffffu - 37u - BURSTS;
  {
    std::ofstream create(dir / "big.raw", std::ios::binary);
  }
  fs::resize_file(dir / "big.raw", largest_fitting + 1);
  for (const bool had_old : {false, true}) {
    if (had_old) write_file(dir / "o.wav", "old bytes");
    const Outcome o = run_vornik({path("big.raw"), path("o.wav"), "400", "14", "9", "1"});
    EXPECT_EQ(o.status, 255) << o.errors;
    for (const char* word : {"cannot write destination", "4294967258", "4 GiB", "raw samples",
                             "nothing written"}) {
      EXPECT_NE(o.errors.find(word), std::string::npos) << o.errors << " lacks " << word;
    }
    const std::vector<std::string> left = had_old ? std::vector<std::string>{"big.raw", "o.wav"}
                                                  : std::vector<std::string>{"big.raw"};
    EXPECT_EQ(names_in(dir.path()), left);
    if (had_old) {
      EXPECT_EQ(read_file(dir / "o.wav"), "old bytes");
    }
  }
}

// At 16 bits a WAV holds half the samples, 2147483629, and the message says
// so: one past it is refused up front; the largest that fits is not.
TEST_F(WavCommand, SixteenBitOutputTooLargeIsRefusedNamingItsOwnLimit) {
  const std::uint64_t largest_fitting = (0xffffffffu - 37u) / 2 - BURSTS;
  {
    std::ofstream create(dir / "big.raw", std::ios::binary);
  }
  fs::resize_file(dir / "big.raw", largest_fitting + 1);
  const Outcome o = run_vornik({"--bits=16", path("big.raw"), path("o.wav")});
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.errors, "vornik: cannot write destination " + ::quoted(path("o.wav")) +
                          ": the output holds more than the 2147483629 samples (4 GiB) a "
                          "16-bit WAV can hold; write raw samples instead, to a name that does "
                          "not end in .wav or .wave; nothing written\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"big.raw"});
}

// The bytes read to tell a raw source's format are its first samples: every
// length around the twelve of the signature, from a file and from a pipe,
// gives all its samples; and the first block comes out as the block pipeline
// makes it from the source's own first 4096 bytes.
TEST_F(WavCommand, RawSourcesFirstBytesAreKept) {
  const auto engine = std::make_unique<Engine>();
  engine->use_settings(Settings{});
  for (const std::size_t length : {0, 1, 4, 11, 12, 13, 4096 + 5}) {
    SCOPED_TRACE(length);
    const std::string source = noise(length, 10);
    write_file(dir / "s.raw", source);
    vornik("s.raw", "o.raw");
    const std::string out = read_file(dir / "o.raw");
    ASSERT_EQ(out.size(), length + BURSTS);
    if (length >= 4096) {
      XferBuf block;
      engine->process_block(reinterpret_cast<const std::uint8_t*>(source.data()), block.data());
      EXPECT_EQ(out.substr(1500, 4096), std::string(block.begin(), block.end()));
    }
#ifndef _WIN32
    const Outcome piped = shell("cat s.raw | \"$VORNIK\" - - 400 14 9 1");
    EXPECT_EQ(piped.status, 0) << piped.errors;
    EXPECT_SAME_BYTES(piped.output, out);
#endif
  }
}

}  // namespace
