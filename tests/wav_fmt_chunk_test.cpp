// What the command makes of a WAV's `fmt ` chunk beyond the usual 16 or 40
// bytes: a block size that is not one frame's bytes and an extensible chunk
// whose extension is too short are refused in one whole line; the rest of a
// longer chunk is skipped, and a second `fmt ` chunk is passed over as sox
// passes over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform.h"
#include "process.h"
#include "wav_files.h"

namespace {

const std::vector<std::int64_t> SAMPLES{1000, -1000, 5000, -5000, 300, -300, 32767, -32768,
                                        127,  128,   -129, 32639, 32640, 0,    255,  -256};

// The command's output for a source of these bytes: status 0, no message.
std::string output_for(const TempDir& dir, const std::string& bytes) {
  write_file(dir / "in.wav", bytes);
  const Outcome o = run_vornik({(dir / "in.wav").string(), (dir / "out.raw").string(), "400",
                                "14", "9", "1"});
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.errors, "");
  return read_file(dir / "out.raw");
}

#ifndef _WIN32
// sox's samples for the same bytes, by the recipe.
std::string recipe_samples(const TempDir& dir, const std::string& bytes) {
  write_file(dir / "in.wav", bytes);
  const Outcome o = run_shell("cd " + shell_word(dir.path()) +
                              " && sox -D in.wav -t raw -e signed-integer -b 8 -c 1 recipe.raw");
  EXPECT_EQ(o.status, 0) << o.errors;
  return read_file(dir / "recipe.raw");
}
#endif

// A refused source: status 255, exactly this one line, no destination.
void expect_refused_with(const TempDir& dir, const std::string& bytes, const std::string& why,
                         const char* what) {
  write_file(dir / "in.wav", bytes);
  // Run from the source's folder, so that the line names it as "in.wav".
  const Outcome here =
      run_vornik_with({"in.wav", "out.raw", "400", "14", "9", "1"}, "", dir.path());
  EXPECT_EQ(here.status, 255) << what;
  EXPECT_EQ(here.errors, "vornik: cannot read source \"in.wav\": a WAV file, but " + why + "\n")
      << what;
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in.wav"}) << what;
}

TEST(WavFmtChunk, BlockSizeOtherThanOneFramesBytesIsRefused) {
  const struct {
    const char* what;
    FmtFields fields;
  } rows[] = {
      {"stereo 16-bit, one byte more", {1, 2, 8000, 16, 5}},
      {"stereo 16-bit, one byte less", {1, 2, 8000, 16, 3}},
      {"stereo 16-bit, a frame more", {1, 2, 8000, 16, 8}},
      {"mono 24-bit, one byte more", {1, 1, 8000, 24, 4}},
      {"mono 24-bit, one byte less", {1, 1, 8000, 24, 2}},
      {"6 channels of 32-bit float, one byte more", {3, 6, 8000, 32, 25}},
  };
  for (const auto& row : rows) {
    TempDir dir;
    expect_refused_with(dir, wav(row.fields, pcm_bytes(SAMPLES, 16)),
                        "its block size does not fit its channels and sample width", row.what);
  }
}

// WAVE_FORMAT_EXTENSIBLE's extension is 22 bytes; a chunk that says fewer is
// refused even when 40 bytes are there, as sox refuses it.
TEST(WavFmtChunk, ExtensibleExtensionUnder22BytesIsRefused) {
  for (const std::uint32_t extension : {0u, 1u, 21u}) {
    std::string body = extensible_fmt_body({1, 1, 8000, 16});
    body.replace(16, 2, le16_bytes(extension));
    TempDir dir;
    expect_refused_with(dir, riff(chunk("fmt ", body) + chunk("data", pcm_bytes(SAMPLES, 16))),
                        "its extensible fmt chunk is too short",
                        ("extension size " + std::to_string(extension)).c_str());
  }
}

// Bytes after the fields the command reads, odd or even in number, in a
// plain or an extensible chunk: skipped with the pad byte, so the samples
// are those of the chunk without them. (sox skips no pad byte after an odd
// fmt chunk and then finds no data chunk: those rows are not asked of it.)
TEST(WavFmtChunk, LongerFmtChunkIsSkippedToItsEnd) {
  const std::string data = chunk("data", pcm_bytes(SAMPLES, 16));
  const std::string plain = fmt_body({1, 1, 8000, 16});
  const std::string extensible = extensible_fmt_body({1, 1, 8000, 16});
  TempDir dir;
  const std::string expected = output_for(dir, riff(chunk("fmt ", plain) + data));
  const struct {
    const char* what;
    std::string body;
    bool sox_reads;
  } rows[] = {
      {"plain, 34 bytes more (50 in all)", plain + std::string(34, 'x'), true},
      {"plain, 25 bytes more (41 in all, and a pad byte)", plain + std::string(25, 'x'), false},
      {"extensible, 10 bytes more", extensible + std::string(10, '\x7f'), true},
      {"extensible, 1 byte more (and a pad byte)", extensible + "d", false},
      {"extensible, the bytes of a data chunk head after it",
       extensible + chunk_head("data", 2) + "ab", true},
  };
  for (const auto& row : rows) {
    const std::string bytes = riff(chunk("fmt ", row.body) + data);
    EXPECT_EQ(output_for(dir, bytes), expected) << row.what;
#ifndef _WIN32
    if (!row.sox_reads) continue;
    EXPECT_EQ(recipe_samples(dir, bytes), recipe_samples(dir, riff(chunk("fmt ", plain) + data)))
        << row.what << ": sox reads it otherwise";
#endif
  }
}

// sox takes the first `fmt ` chunk and passes over any other before the
// data; so does the command, whatever the second one says.
TEST(WavFmtChunk, SecondFmtChunkIsPassedOverAsSoxPassesOverIt) {
  const std::string data = chunk("data", pcm_bytes(SAMPLES, 16));
  const std::string first = chunk("fmt ", fmt_body({1, 1, 8000, 16}));
  TempDir dir;
  const std::string expected = output_for(dir, riff(first + data));
  const struct {
    const char* what;
    std::string second;
  } rows[] = {
      {"stereo", chunk("fmt ", fmt_body({1, 2, 8000, 16}))},
      {"8-bit at another rate", chunk("fmt ", fmt_body({1, 1, 22050, 8}))},
      {"A-law", chunk("fmt ", fmt_body({6, 1, 8000, 8}))},
      {"too short to read", chunk("fmt ", "abc")},
  };
  for (const auto& row : rows) {
    const std::string bytes = riff(first + row.second + data);
    EXPECT_EQ(output_for(dir, bytes), expected) << row.what;
#ifndef _WIN32
    EXPECT_EQ(recipe_samples(dir, bytes), recipe_samples(dir, riff(first + data)))
        << row.what << ": sox reads it otherwise";
#endif
  }
}

}  // namespace
