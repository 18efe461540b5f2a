// --type sets the destination's type whatever its name, so a WAV can go down
// a pipe: with the exact sizes when the source's length is known before the
// first byte, else with the sizes that say "to the end", which sox and
// Python's wave module read as they read a WAV from any other tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform.h"
#include "process.h"
#include "wav_files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BLOCK = 4096;
constexpr std::size_t SEGMENT = 1500;
// The data size a header carries when the length is not known.
constexpr std::uint32_t TO_THE_END = 0x7ffff000u;

::testing::AssertionResult same_bytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " bytes against " << expected.size()
                                       << " expected, first differing at byte " << at;
}

class WavPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    // An odd count of samples, so an 8-bit WAV with its sizes has a pad byte.
    write_file(dir / "s.raw", noise(2 * BLOCK + 777, 5));
    write_file(dir / "v.wav", wav({1, 2, 11025, 16}, noise(4 * 5001, 6)));
  }

  std::string at(const std::string& name) const { return (dir / name).string(); }

  // The bytes of a run into a file of this name.
  std::string into_file(const std::vector<std::string>& options, const std::string& source,
                        const std::string& name) {
    std::vector<std::string> args = options;
    args.push_back(at(source));
    args.push_back(at(name));
    const Outcome o = run_vornik(args);
    EXPECT_EQ(o.status, 0) << o.errors;
    const std::string bytes = read_file(dir / name);
    fs::remove(dir / name);
    return bytes;
  }

  TempDir dir;
};

struct TypeRow {
  const char* what;
  std::vector<std::string> options;
  const char* dest;     // the name --type overrides
  const char* same_as;  // the name whose type it gets without --type
};

TEST_F(WavPipe, TypeOverridesTheName) {
  const std::vector<TypeRow> rows = {
      {"a WAV into a raw name", {"--type=wav"}, "o.raw", "o.wav"},
      {"the type in capitals", {"--type", "WAV"}, "o.raw", "o.wav"},
      {"16 bits into a raw name", {"--type=wav", "-b", "16"}, "o.raw", "o.wav"},
      {"raw samples into a WAV name", {"--type=raw"}, "o.wav", "o.raw"},
      {"a WAV into a name of another format", {"--type=wav"}, "o.mp3", "o.wav"},
  };
  for (const TypeRow& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* source : {"s.raw", "v.wav"}) {
      SCOPED_TRACE(source);
      std::vector<std::string> plain;
      for (const std::string& o : row.options) {
        if (o.find("type") == std::string::npos && o != "WAV") plain.push_back(o);
      }
      EXPECT_TRUE(same_bytes(into_file(row.options, source, row.dest),
                             into_file(plain, source, row.same_as)));
    }
  }
}

// A source whose length is known: standard output gets the bytes of a WAV
// file, its exact sizes and pad byte included.
TEST_F(WavPipe, StandardOutputGetsTheExactSizesOfAFileSource) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--type=wav"}, {"--type=wav", "--bits=16"}}) {
    for (const char* source : {"s.raw", "v.wav"}) {
      SCOPED_TRACE(source + (" " + options.back()));
      std::vector<std::string> args = options;
      args.push_back(at(source));
      args.push_back("-");
      const Outcome o = run_vornik(args);
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.errors, "");
      std::vector<std::string> plain(options.begin() + 1, options.end());
      EXPECT_TRUE(same_bytes(o.output, into_file(plain, source, "o.wav")));
    }
  }
}

// From a pipe the length is not known: into a pipe the header says "to the
// end", with no pad byte (a reader would take it for a sample), and nothing
// is said.
TEST_F(WavPipe, AStreamedSourceGetsTheSizesThatSayToTheEnd) {
  SKIP_ON_WINDOWS("no POSIX shell to pipe the source in");
  for (const char* bits : {"8", "16"}) {
    SCOPED_TRACE(bits);
    const Outcome o = run_shell("cd " + shell_word(dir.path()) +
                                " && cat s.raw | timeout -k 5 60 \"$VORNIK\" --type=wav -b " +
                                bits + " - - | cat >out.wav");
    ASSERT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.errors, "");
    const std::string file = into_file({std::string("-b") + bits}, "s.raw", "o.wav");
    const std::size_t data = (2 * BLOCK + 777 + 2 * SEGMENT) * (bits[0] == '8' ? 1 : 2);
    std::string expected = file.substr(0, 44 + data);
    expected.replace(4, 4, le32_bytes(36 + TO_THE_END));
    expected.replace(40, 4, le32_bytes(TO_THE_END));
    EXPECT_TRUE(same_bytes(read_file(dir / "out.wav"), expected));
  }
}

// Standard output is used as it stands, never rewound, even where it is a
// file: appended to with >>, what the file held before stays, and the WAV
// after it says "to the end" as it would into a pipe.
TEST_F(WavPipe, AFileOnStandardOutputIsNeverRewound) {
  SKIP_ON_WINDOWS("no POSIX shell to redirect standard output");
  write_file(dir / "out.wav", "kept before");
  const Outcome o = run_shell("cd " + shell_word(dir.path()) +
                              " && cat s.raw | timeout -k 5 60 \"$VORNIK\" --type=wav - - >>out.wav");
  ASSERT_EQ(o.status, 0) << o.errors;
  EXPECT_EQ(o.errors, "");
  std::string expected = into_file({}, "s.raw", "o.wav");
  expected.resize(44 + 2 * BLOCK + 777 + 2 * SEGMENT);
  expected.replace(4, 4, le32_bytes(36 + TO_THE_END));
  expected.replace(40, 4, le32_bytes(TO_THE_END));
  EXPECT_TRUE(same_bytes(read_file(dir / "out.wav"), "kept before" + expected));
}

// sox and Python's wave module read both kinds of header through a pipe and
// give the samples of the raw run.
TEST_F(WavPipe, SoxAndPythonReadBothHeadersFromAPipe) {
  SKIP_ON_WINDOWS("no POSIX shell to run sox and python3 in");
  if (!on_path("sox")) GTEST_SKIP() << "sox is not installed (scripts/install-packages tests)";
  if (!on_path("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string raw = into_file({}, "s.raw", "o.raw");
  const std::string python =
      "python3 -c 'import sys, wave\n"
      "w = wave.open(sys.stdin.buffer)\n"
      "frames = w.readframes(1 << 30)\n"
      "sys.stdout.write(\"%d %d %d \" % (w.getsampwidth(), w.getframerate(), len(frames)))\n"
      "sys.stdout.flush()\n"
      "sys.stdout.buffer.write(frames)'";
  for (const char* feed : {"timeout -k 5 60 \"$VORNIK\" --type=wav s.raw -",
                           "cat s.raw | timeout -k 5 60 \"$VORNIK\" --type=wav - -"}) {
    SCOPED_TRACE(feed);
    const Outcome sox = run_shell("cd " + shell_word(dir.path()) + " && " + feed + " | sox -t wav - -t raw -e signed-integer -b 8 -");
    EXPECT_EQ(sox.status, 0) << sox.errors;
    EXPECT_TRUE(same_bytes(sox.output, raw));
    const Outcome py = run_shell("cd " + shell_word(dir.path()) + " && " + feed + " | " + python);
    ASSERT_EQ(py.status, 0) << py.errors;
    const std::string head = "1 8000 " + std::to_string(raw.size()) + " ";
    ASSERT_EQ(py.output.substr(0, head.size()), head);
    std::string samples = py.output.substr(head.size());
    for (char& c : samples) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0x80u);
    EXPECT_TRUE(same_bytes(samples, raw));
  }
}

}  // namespace
