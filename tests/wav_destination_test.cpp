// What a destination named *.wav gets where it cannot be a file rewound at
// the end: a FIFO fed from a WAV file has its sizes known from the start,
// and a name that reaches a descriptor the caller passed gets raw samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform.h"
#include "process.h"
#include "same_bytes.h"
#include "wav_files.h"

namespace {

Outcome in_folder(const TempDir& dir, const std::string& line) {
  return run_shell("cd " + shell_word(dir.path()) + " && " + line);
}

std::uint32_t le32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// WAV sources whose samples are not their length less 44: chunks before the
// data, a data chunk shorter than the file or longer than what follows, a
// last frame cut short. Into a FIFO named *.wav the output must be what a
// file of that name gets once its header is rewritten at the end.
TEST(WavDestination, FifoFedFromAWavFileGetsTheRightSizesUpFront) {
  SKIP_ON_WINDOWS("no FIFOs");
  const std::string list = chunk("LIST", "INFOISFT" + le32_bytes(9) + "make-test");
  const std::string stereo = pcm_bytes(std::vector<std::int64_t>(2 * 5001, 1200), 16);
  std::vector<std::int64_t> three_channels;
  for (int i = 0; i < 3 * 4097; ++i) three_channels.push_back((i * 7919) % 8388607 - 4194303);
  const std::string wide = pcm_bytes(three_channels, 24);
  const struct {
    const char* what;
    std::string bytes;
  } rows[] = {
      {"stereo 16-bit after a LIST chunk",
       riff(chunk("fmt ", fmt_body({1, 2, 11025, 16})) + list + chunk("data", stereo))},
      {"3 channels of 24 bits, the data shorter than the file",
       riff(chunk("fmt ", fmt_body({1, 3, 22050, 24})) +
            chunk_head("data", static_cast<std::uint32_t>(wide.size() - 9 * 100)) + wide + list)},
      {"the data longer than what follows, its last frame cut short",
       riff(chunk("fmt ", fmt_body({1, 3, 8000, 24})) + list +
            chunk_head("data", static_cast<std::uint32_t>(wide.size() + 9000)) +
            wide.substr(0, wide.size() - 4))},
      {"an extensible fmt chunk, 16-bit mono",
       riff(chunk("fmt ", extensible_fmt_body({1, 1, 16000, 16})) + chunk("data", stereo))},
  };
  for (const auto& row : rows) {
    TempDir dir;
    write_file(dir / "in.wav", row.bytes);
    const Outcome file = in_folder(dir, "\"$VORNIK\" in.wav o.wav 400 14 9 1");
    ASSERT_EQ(file.status, 0) << row.what << ": " << file.errors;
    const std::string expected = read_file(dir / "o.wav");
    const Outcome fifo = in_folder(
        dir, "mkfifo f.wav && { timeout -k 5 60 cat f.wav > got.wav & } && "
             "timeout -k 5 60 \"$VORNIK\" in.wav f.wav 400 14 9 1; s=$?; wait; exit $s");
    EXPECT_EQ(fifo.status, 0) << row.what << ": " << fifo.errors;
    EXPECT_EQ(fifo.errors, "") << row.what;
    const std::string got = read_file(dir / "got.wav");
    ASSERT_GE(got.size(), 44u) << row.what;
    const std::uint32_t data = le32_at(got, 40);
    EXPECT_EQ(44 + data + data % 2, got.size()) << row.what << ": data size " << data;
    EXPECT_EQ(le32_at(got, 4), got.size() - 8) << row.what << ": RIFF size";
    EXPECT_SAME_BYTES(got, expected) << row.what << ": not what the file got";
  }
}

// A name that reaches a descriptor the caller passed (a link to /dev/stdout
// or to /dev/fd/N, by any route) is that descriptor: raw samples, whatever
// the link is named, as for "-". A link to a file is that file's name.
TEST(WavDestination, PassedDescriptorGetsRawSamplesWhateverItsName) {
  SKIP_ON_WINDOWS("no symbolic links to /dev/stdout");
  TempDir dir;
  write_file(dir / "s.raw", noise(4096 + 333, 12));
  ASSERT_EQ(in_folder(dir, "\"$VORNIK\" s.raw raw.raw 400 14 9 1 && "
                           "\"$VORNIK\" s.raw wav.wav 400 14 9 1").status, 0);
  const std::string raw = read_file(dir / "raw.raw");
  const std::string wav = read_file(dir / "wav.wav");
  const struct {
    const char* what;
    const char* line;  // leaves the output in got
    const std::string& expected;
  } rows[] = {
      {"l.wav, a link to /dev/stdout",
       "ln -s /dev/stdout l.wav && \"$VORNIK\" s.raw l.wav 400 14 9 1 > got", raw},
      {"L.WAV, a link to /dev/fd/5",
       "ln -s /dev/fd/5 L.WAV && \"$VORNIK\" s.raw L.WAV 400 14 9 1 5> got", raw},
      {"b.wav, a link to a link to /dev/stdout, standard output a pipe",
       "ln -s /dev/stdout a && ln -s a b.wav && \"$VORNIK\" s.raw b.wav 400 14 9 1 | cat > got",
       raw},
      {"f.wav, a link to a file", "ln -s got f.wav && \"$VORNIK\" s.raw f.wav 400 14 9 1", wav},
  };
  for (const auto& row : rows) {
    const Outcome o = in_folder(dir, row.line);
    EXPECT_EQ(o.status, 0) << row.what << ": " << o.errors;
    EXPECT_EQ(o.errors, "") << row.what;
    EXPECT_SAME_BYTES(read_file(dir / "got"), row.expected) << row.what;
    in_folder(dir, "rm -f got l.wav L.WAV a b.wav f.wav");
  }
}

}  // namespace
