// A refused source's line, whole: what is wrong, and the sox command that
// converts it only where sox can (another encoding or container), never
// for a WAV that is broken. And the first bytes that make a source an MP3:
// "ID3" and a version byte of 2 to 4; any other start is raw samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform.h"
#include "process.h"
#include "wav_files.h"

namespace {

using namespace std::string_literals;

// The command run from the source's folder on "in.wav" (or `name`): its
// outcome, the source named as given.
Outcome run_on(const TempDir& dir, const std::string& bytes, const std::string& name = "in.wav") {
  write_file(dir / name, bytes);
  return run_vornik_with({name, "out.raw", "400", "14", "9", "1"}, "", dir.path());
}

// A name as the advised sox command gives it: one word of the shell's, or
// of cmd.exe's on Windows.
std::string advised_word(const std::string& name) {
#ifdef _WIN32
  return "\"" + name + "\"";
#else
  return "'" + name + "'";
#endif
}

TEST(SourceRefusalLines, AdviceOnlyWhereSoxCanConvert) {
  const std::string wav_but = "vornik: cannot read source \"in.wav\": a WAV file, but ";
  const std::string advice = "; convert it with sox first: sox -t wav " + advised_word("in.wav") +
                             " -e signed-integer -b 16 converted.wav\n";
  const std::string data = chunk("data", pcm_bytes({1, 2, 3, 4}, 16));
  const std::string fmt16 = chunk("fmt ", fmt_body({1, 1, 8000, 16}));
  const struct {
    const char* what;
    std::string bytes;
    std::string line;
  } rows[] = {
      // Broken: nothing for sox to convert.
      {"one byte after the signature", riff("f"), wav_but + "its header is cut short\n"},
      {"seven bytes after the signature", riff("fmt \x10\0\0"s),
       wav_but + "its header is cut short\n"},
      {"a fmt chunk cut short", riff(fmt16.substr(0, 20)), wav_but + "its header is cut short\n"},
      {"no channels", riff(chunk("fmt ", fmt_body({1, 0, 8000, 16, 2})) + data),
       wav_but + "it has no channels (its fmt chunk says 0)\n"},
      {"a rate of 0", riff(chunk("fmt ", fmt_body({1, 1, 0, 16})) + data),
       wav_but + "its sample rate is 0\n"},
      {"a block size that does not fit", riff(chunk("fmt ", fmt_body({1, 1, 8000, 16, 3})) + data),
       wav_but + "its block size does not fit its channels and sample width\n"},
      {"a fmt chunk of 14 bytes", riff(chunk("fmt ", fmt_body({1, 1, 8000, 16}).substr(0, 14)) +
                                       data),
       wav_but + "its fmt chunk is too short\n"},
      {"an extensible fmt chunk of 24 bytes",
       riff(chunk("fmt ", extensible_fmt_body({1, 1, 8000, 16}).substr(0, 24)) + data),
       wav_but + "its extensible fmt chunk is too short\n"},
      {"data before fmt", riff(data + fmt16),
       wav_but + "its data chunk comes before its fmt chunk\n"},
      {"no data chunk", riff(fmt16), wav_but + "it has no data chunk\n"},
      {"no fmt chunk", riff(chunk("LIST", "INFO")), wav_but + "it has no fmt chunk\n"},
      // Another encoding or width: sox converts it.
      {"A-law", riff(chunk("fmt ", fmt_body({6, 1, 8000, 8})) + data),
       wav_but + "it holds A-law samples, which vornik does not read" + advice},
      {"12-bit PCM", riff(chunk("fmt ", fmt_body({1, 1, 8000, 12, 2})) + data),
       wav_but + "it holds PCM samples of a width other than 8, 16, 24 or 32 bits" + advice},
      {"16-bit float", riff(chunk("fmt ", fmt_body({3, 1, 8000, 16})) + data),
       wav_but + "it holds float samples of a width other than 32 or 64 bits" + advice},
  };
  for (const auto& row : rows) {
    TempDir dir;
    const Outcome o = run_on(dir, row.bytes);
    EXPECT_EQ(o.status, 255) << row.what;
    EXPECT_EQ(o.errors, row.line) << row.what;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in.wav"}) << row.what;
  }
}

// An MP3's ID3v2 tag is "ID3", a major version of 2, 3 or 4, then its minor
// version; raw samples that share some of that are played.
TEST(SourceRefusalLines, OnlyAWholeId3TagMakesAnMp3) {
  const std::string tail = noise(3000, 4);
  const struct {
    std::string start;
    bool mp3;
  } rows[] = {
      {"ID3\x02\0"s, true},  {"ID3\x03\0"s, true},  {"ID3\x04\0"s, true},
      {"ID3\x01\0"s, false}, {"ID3\x05\0"s, false}, {"ID3\0\0"s, false},
      {"ID3\xff\0"s, false}, {"IDA\x03\0"s, false}, {"ID2\x03\0"s, false},
      {"ID4\x04\0"s, false}, {"ID\0\x03\0"s, false}, {"Id3\x03\0"s, false},
      {"iD3\x03\0"s, false}, {"XD3\x03\0"s, false},  {"IX3\x03\0"s, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.start));
    TempDir dir;
    const Outcome o = run_on(dir, row.start + tail, "in.raw");
    if (row.mp3) {
      EXPECT_EQ(o.status, 255);
      EXPECT_EQ(o.errors,
                "vornik: cannot read source \"in.raw\": an MP3 file (it starts with an ID3 tag), "
                "not a WAV or raw samples; convert it with sox first: sox -t mp3 " +
                    advised_word("in.raw") +
                    " -e signed-integer -b 16 converted.wav (sox reads it with the package "
                    "libsox-fmt-mp3)\n");
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in.raw"});
    } else {
      EXPECT_EQ(o.status, 0) << o.errors;
      EXPECT_EQ(o.errors, "");
      EXPECT_EQ(read_file(dir / "out.raw").size(), row.start.size() + tail.size() + 3000);
    }
  }
}

}  // namespace
