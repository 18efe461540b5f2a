// Sources the command refuses to play as noise: bad WAVs, WAVs of another
// encoding, other containers, and a *.wav that is no WAV. Each ends with
// status 255 and one "vornik: " line that names the file and what is wrong,
// creates nothing and leaves an existing destination as it was. Raw samples
// that merely start like a container are still raw.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform.h"
#include "process.h"
#include "wav_files.h"

namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

struct Row {
  const char* what;
  std::string bytes;
  std::vector<std::string> says;  // words the one line must hold, besides the name
  const char* name = "in.wav";
};

std::string data16() { return pcm_bytes({1, 2, 3, 4}, 16); }
std::string fmt16() { return chunk("fmt ", fmt_body({1, 1, 8000, 16})); }
// A container's first twelve bytes: a tag, a size of 16 and a second tag.
std::string signature(const char* tag, const char* kind) {
  return std::string(tag) + "\x10\0\0\0"s + kind;
}

// Checks one refused run: status, one line naming the file, nothing created
// or changed, nothing on standard output.
void expect_refused(const Outcome& outcome, const std::string& shown_name,
                    const std::vector<std::string>& says, const std::string& context) {
  EXPECT_EQ(outcome.status, 255) << context;
  EXPECT_EQ(outcome.output, "") << context;
  EXPECT_EQ(outcome.errors.rfind("vornik: cannot read source ", 0), 0u)
      << context << ": " << outcome.errors;
  EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
      << context << ": " << outcome.errors;
  EXPECT_NE(outcome.errors.find(shown_name), std::string::npos) << context << ": " << outcome.errors;
  for (const std::string& word : says) {
    EXPECT_NE(outcome.errors.find(word), std::string::npos)
        << context << ": " << outcome.errors << " lacks " << word;
  }
}

// How the advice quotes a name for the shell it is pasted into.
#ifdef _WIN32
#define SHELL_QUOTE "\""
#else
#define SHELL_QUOTE "'"
#endif

std::vector<Row> refused_rows() {
  const std::string convert = "convert it with sox first: sox -t ";
  return {
      {"A-law", riff(chunk("fmt ", fmt_body({6, 1, 8000, 8})) + chunk("data", "abcd")),
       {"A-law", "convert it with sox first: sox -t wav " SHELL_QUOTE,
        "in.wav" SHELL_QUOTE " -e signed-integer -b 16 converted.wav"}},
      {"u-law", riff(chunk("fmt ", fmt_body({7, 1, 8000, 8})) + chunk("data", "abcd")),
       {"u-law", convert}},
      {"MS ADPCM", riff(chunk("fmt ", fmt_body({2, 1, 8000, 4, 256})) + chunk("data", "abcd")),
       {"MS ADPCM", convert}},
      {"IMA ADPCM", riff(chunk("fmt ", fmt_body({0x11, 1, 8000, 4, 256})) + chunk("data", "ab")),
       {"IMA ADPCM", convert}},
      {"an unknown format number", riff(chunk("fmt ", fmt_body({0x1234, 1, 8000, 16})) +
                                        chunk("data", "ab")),
       {"an encoding vornik does not read", convert}},
      {"12-bit PCM", riff(chunk("fmt ", fmt_body({1, 1, 8000, 12, 2})) + chunk("data", "ab")),
       {"PCM samples of a width other than 8, 16, 24 or 32 bits", convert}},
      {"16-bit float", riff(chunk("fmt ", fmt_body({3, 1, 8000, 16})) + chunk("data", "ab")),
       {"float samples of a width other than 32 or 64 bits", convert}},
      {"extensible with an unknown subformat",
       riff(chunk("fmt ", extensible_fmt_body({1, 1, 8000, 16}).substr(0, 26) +
                              std::string(14, 'x')) +
            chunk("data", "ab")),
       {"subformat", convert}},
      {"extensible A-law", riff(chunk("fmt ", extensible_fmt_body({6, 1, 8000, 8})) +
                                chunk("data", "ab")),
       {"A-law", convert}},
      {"a header cut inside the signature", "RIFF\x10\0\0\0WAV"s, {"no RIFF/WAVE header"}},
      {"a header cut after the signature", "RIFF\x10\0\0\0WAVE"s, {"no fmt chunk"}},
      {"a header cut inside a chunk head", riff("fmt \x10\0"s), {"its header is cut short"}},
      {"a header cut inside fmt", riff(fmt16().substr(0, 14)), {"its header is cut short"}},
      {"no fmt chunk", riff(chunk("data", data16())), {"data chunk comes before its fmt chunk"}},
      {"only a LIST", riff(chunk("LIST", "INFOabcd")), {"no fmt chunk"}},
      {"no data chunk", riff(fmt16() + chunk("LIST", "INFO")), {"no data chunk"}},
      {"an unknown chunk running past the end", riff(fmt16() + chunk_head("junk", 1000) + "ab"),
       {"no data chunk"}},
      {"a short fmt chunk", riff(chunk("fmt ", fmt_body({1, 1, 8000, 16}).substr(0, 14)) +
                                 chunk("data", data16())),
       {"fmt chunk is too short"}},
      {"a short extensible fmt chunk",
       riff(chunk("fmt ", extensible_fmt_body({1, 1, 8000, 16}).substr(0, 24)) +
            chunk("data", data16())),
       {"extensible fmt chunk is too short"}},
      {"zero channels", riff(chunk("fmt ", fmt_body({1, 0, 8000, 16, 2})) + chunk("data", "ab")),
       {"no channels"}},
      {"a rate of 0", riff(chunk("fmt ", fmt_body({1, 1, 0, 16})) + chunk("data", "ab")),
       {"sample rate is 0"}},
      {"a block size that does not fit", riff(chunk("fmt ", fmt_body({1, 2, 8000, 16, 3})) +
                                              chunk("data", "abc")),
       {"block size does not fit"}},
      {"a block size of 0", riff(chunk("fmt ", fmt_body({1, 1, 8000, 16, 0}).substr(0, 12) +
                                               le16_bytes(0) + le16_bytes(16)) +
                                 chunk("data", "ab")),
       {"block size does not fit"}},
      {"RF64", signature("RF64", "WAVE") + data16(), {"an RF64 file", convert + "sndfile "}},
      {"RIFX", signature("RIFX", "WAVE") + data16(), {"a RIFX file", convert + "wav "}},
      {"AIFF", signature("FORM", "AIFF") + data16(), {"an AIFF file", convert + "aiff "}, "in.aiff"},
      {"AIFF-C", signature("FORM", "AIFC") + data16(), {"an AIFF-C file", convert + "aifc "}, "in.aifc"},
      {"FLAC", "fLaC\0\0\0\x22"s + data16(), {"a FLAC file", convert + "flac "}, "in.flac"},
      {"Ogg", "OggS\0\x02"s + data16(), {"an Ogg file", convert + "ogg "}, "in.ogg"},
      {"CAF", "caff\0\x01\0\0"s + data16(), {"a CAF file", convert + "caf "}, "in.caf"},
      {"MP3 with an ID3v2.3 tag", "ID3\x03\0\0"s + data16(),
       {"an MP3 file", convert + "mp3 ", "libsox-fmt-mp3"}, "in.mp3"},
      // By the name alone: an MPEG frame with no tag, as sox and ffmpeg
      // write them, and other formats' names on bytes that are no WAV.
      {"MP3 without a tag", "\xff\xfb\x90\x64"s + noise(3000, 4),
       {"its name says an MP3 file", convert + "mp3 ", "libsox-fmt-mp3"}, "in.mp3"},
      {"raw bytes named .FLAC", noise(3000, 5), {"its name says a FLAC file", convert + "flac "},
       "in.FLAC"},
      {"raw bytes named .oga", noise(3000, 6), {"an Ogg file", convert + "ogg "}, "in.oga"},
      {"raw bytes named .aif", noise(3000, 7), {"an AIFF file", convert + "aiff "}, "in.aif"},
      {"raw bytes named .opus", noise(3000, 8),
       {"an Opus file", "convert it to a WAV first with a program that reads it"}, "in.opus"},
      {"raw bytes named .m4a", noise(3000, 9), {"an MPEG-4 audio file", "convert it to a WAV"},
       "in.m4a"},
      {"raw bytes named .wma", noise(3000, 10), {"a WMA file", "convert it to a WAV"}, "in.wma"},
      {"raw bytes named .wave", noise(3000, 11), {"no RIFF/WAVE header"}, "in.wave"},
      {"MP3 with an ID3v2.4 tag, named .raw", "ID3\x04\0\0"s + data16(), {"an MP3 file"},
       "in.raw"},
      {"a .wav of raw samples", noise(5000, 3), {"no RIFF/WAVE header", "does not end in .wav"}},
      {"an empty .WAV", "", {"no RIFF/WAVE header"}, "in.WAV"},
  };
}

TEST(WavRefusal, BadWavsAndOtherContainersAreRefusedTouchingNothing) {
  for (const Row& row : refused_rows()) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    write_file(dir / row.name, row.bytes);
    const Outcome fresh = run_vornik({(dir / row.name).string(), (dir / "out.wav").string(), "400",
                                      "14", "9", "1"});
    expect_refused(fresh, row.name, row.says, "new destination");
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
    write_file(dir / "old.raw", "old bytes");
    const Outcome existing = run_vornik({(dir / row.name).string(), (dir / "old.raw").string(),
                                         "400", "14", "9", "1"});
    expect_refused(existing, row.name, row.says, "existing destination");
    EXPECT_EQ(read_file(dir / "old.raw"), "old bytes");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }
}

// From standard input the source is named so, in words, and the sox command
// reads it as "-" with its type given.
TEST(WavRefusal, PipedSourceIsRefusedTheSameWay) {
  SKIP_ON_WINDOWS("no POSIX shell to pipe a source in with");
  TempDir dir;
  write_file(dir / "alaw.wav", riff(chunk("fmt ", fmt_body({6, 1, 8000, 8})) + chunk("data", "ab")));
  write_file(dir / "song.flac", "fLaC\0\0\0\x22"s + data16());
  write_file(dir / "old.wav", "old bytes");
  const struct {
    const char* source;
    std::vector<std::string> says;
  } rows[] = {{"alaw.wav", {"A-law", "sox -t wav - -e signed-integer -b 16 converted.wav"}},
              {"song.flac", {"a FLAC file", "sox -t flac - -e signed-integer -b 16"}}};
  for (const auto& row : rows) {
    for (const char* dest : {"new.wav", "old.wav"}) {
      const Outcome o = run_shell("cd " + shell_word(dir.path()) + " && \"$VORNIK\" - " + dest +
                                  " 400 14 9 1 < " + row.source);
      expect_refused(o, "source standard input: ", row.says,
                     std::string(row.source) + " into " + dest);
    }
    EXPECT_FALSE(fs::exists(dir / "new.wav"));
    EXPECT_EQ(read_file(dir / "old.wav"), "old bytes");
  }
}

// Real files of each other container, made by sox (and an RF64 by hand, as
// sox writes none): each is refused, and the sox command the line gives makes
// a WAV the command reads.
TEST(WavRefusal, TheAdvisedSoxCommandConvertsEachContainer) {
  SKIP_ON_WINDOWS("no POSIX shell to run sox in");
  TempDir dir;
  const std::string data = pcm_bytes({0, 1000, 2000, -3000}, 16);
  write_file(dir / "a.rf64", "RF64\xff\xff\xff\xffWAVE"s + chunk("ds64", std::string(28, '\0')) +
                                 chunk("fmt ", fmt_body({1, 1, 8000, 16})) +
                                 chunk_head("data", 0xffffffffu) + data);
  const Outcome made = run_shell(
      "cd " + shell_word(dir.path()) + " || exit 1; for f in a.aiff a.aifc a.flac a.ogg a.caf; "
      "do sox -n -r 8000 -c 1 $f synth 0.2 sine 300 || exit 1; done; "
      "sox -n -r 8000 -c 2 -B -b 16 -t wav a.rifx synth 0.2 sine 300");
  ASSERT_EQ(made.status, 0) << made.errors;
  for (const char* name : {"a.aiff", "a.aifc", "a.flac", "a.ogg", "a.caf", "a.rifx", "a.rf64"}) {
    SCOPED_TRACE(name);
    const Outcome refused = run_vornik({(dir / name).string(), (dir / "o.wav").string(), "400",
                                        "14", "9", "1"});
    expect_refused(refused, name, {"not a WAV or raw samples"}, name);
    const std::string marker = "convert it with sox first: ";
    const std::size_t at = refused.errors.find(marker);
    ASSERT_NE(at, std::string::npos);
    std::string advice = refused.errors.substr(at + marker.size());
    advice.pop_back();  // the line's newline
    fs::remove(dir / "converted.wav");
    const Outcome converted = run_shell("cd " + shell_word(dir.path()) + " || exit 1; " + advice +
                                        " && \"$VORNIK\" converted.wav o.wav 400 14 9 1");
    EXPECT_EQ(converted.status, 0) << advice << ": " << converted.errors;
  }
}

// The advised sox command, pasted into the shell as it stands, converts a
// source of any name and runs nothing the name holds.
TEST(WavRefusal, TheAdvisedSoxCommandRunsNothingTheNameHolds) {
  SKIP_ON_WINDOWS("no POSIX shell to run sox in");
  TempDir dir;
  const std::string names[] = {"take$(touch ran).flac", "take`touch ran`.flac",
                               "it's \"quoted\".flac", "two  words .flac",
                               "*.flac",                "-leading.flac",
                               "a'$(touch ran)'b.flac", "back\\slash.flac"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run_shell("cd " + shell_word(dir.path()) + " && sox -n -r 8000 -c 1 -t flac " +
                        shell_word(dir / name) + " synth 0.2 sine 300")
                  .status,
              0);
    const Outcome refused =
        run_shell("cd " + shell_word(dir.path()) + " && timeout -k 5 60 \"$VORNIK\" " +
                  shell_word(name) + " o.wav 400 14 9 1");
    const std::string marker = "convert it with sox first: ";
    const std::size_t at = refused.errors.find(marker);
    ASSERT_NE(at, std::string::npos) << refused.errors;
    std::string advice = refused.errors.substr(at + marker.size());
    advice.pop_back();  // the line's newline
    const Outcome converted =
        run_shell("cd " + shell_word(dir.path()) + " || exit 1; " + advice +
                  " && timeout -k 5 60 \"$VORNIK\" converted.wav o.wav 400 14 9 1");
    EXPECT_EQ(converted.status, 0) << advice << ": " << converted.errors;
    EXPECT_FALSE(fs::exists(dir / "ran")) << advice << ": the name ran a command";
    fs::remove(dir / "ran");
    fs::remove(dir / "converted.wav");
    fs::remove(dir / name);
  }
  // A name that would not print as it is stays out of the advice, which
  // stays one line of plain text.
  for (const std::string name : {"two\nlines.flac", "a\xe2\x80\x8b.flac", "bell\a.flac"}) {
    SCOPED_TRACE(name);
    write_file(dir / name, noise(3000, 3));
    const Outcome refused = run_vornik({(dir / name).string(), (dir / "o.wav").string(), "400",
                                        "14", "9", "1"});
    EXPECT_EQ(refused.status, 255);
    EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1) << refused.errors;
    EXPECT_NE(refused.errors.find("sox -t flac SOURCE -e signed-integer -b 16 converted.wav, "
                                  "SOURCE being the source named above"),
              std::string::npos)
        << refused.errors;
    fs::remove(dir / name);
  }
}

// Raw samples whose first bytes come close to a signature, or hold a short
// one in the wrong place, are played like any raw sample.
TEST(WavRefusal, NearSignaturesStayRaw) {
  const std::string tail = noise(3000, 9);
  const std::string starts[] = {
      "RIFF\x10\0\0\0WAVX"s, "RIFF\x10\0\0\0wave"s, "riff\x10\0\0\0WAVE"s, "RF64\x10\0\0\0AVI "s,
      "FORM\x10\0\0\0AIFX"s, "FORM\x10\0\0\08SVX"s, "ID3\x01"s,          "ID3\x05"s,
      "OggX"s,               "fLaC"s.substr(0, 3),  "xxxxfLaC"s,         "RIF"s,
      "\x7f\x80\x7f\x80"s};
  for (const std::string& start : starts) {
    SCOPED_TRACE(start);
    TempDir dir;
    write_file(dir / "s.raw", start + tail);
    const Outcome o = run_vornik({(dir / "s.raw").string(), (dir / "o.raw").string(), "400", "14",
                                  "9", "1"});
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(read_file(dir / "o.raw").size(), start.size() + tail.size() + 3000);
  }
}

}  // namespace
