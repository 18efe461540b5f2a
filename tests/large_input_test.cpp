// Sources far larger than memory is needed for: sparse files of silence with
// a few blocks of noise at the offsets that matter. The output streams
// through a pipe into a checker, so a 4 GiB result never touches the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "core/shared/buffers.h"
#include "platform.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

// A run over hundreds of MiB takes minutes under an emulator: it may go on
// for nearly as long as ctest lets its test run (900 s, and 3600 s for the
// one over 4 GiB) before the helpers stop it.
constexpr int LONG_RUN_LIMIT_S = 840;
constexpr int RUN_OVER_4GIB_LIMIT_S = 3540;

// A file of `length` bytes, zero (and unallocated) except for `pieces`.
void write_sparse(const fs::path& path, std::uint64_t length,
                  const std::map<std::uint64_t, std::string>& pieces) {
  { std::ofstream create(path, std::ios::binary); }
  fs::resize_file(path, length);
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  for (const auto& [offset, bytes] : pieces) {
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ASSERT_TRUE(out.good());
}

// Compares a stream piece by piece with an expected output that is zero
// except for `pieces`, without holding it.
class SparseChecker {
 public:
  explicit SparseChecker(std::map<std::uint64_t, std::string> pieces)
      : pieces_(std::move(pieces)) {}

  void take(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++at_) {
      if (bytes[i] != expected_at(at_)) {
        if (mismatches_ == 0) first_mismatch_ = at_;
        ++mismatches_;
      }
    }
  }

  std::uint64_t size() const { return at_; }
  std::uint64_t mismatches() const { return mismatches_; }
  std::uint64_t first_mismatch() const { return first_mismatch_; }

 private:
  char expected_at(std::uint64_t offset) {
    while (next_ != pieces_.end() && next_->first + next_->second.size() <= offset) ++next_;
    if (next_ == pieces_.end() || offset < next_->first) return '\0';
    return next_->second[offset - next_->first];
  }

  std::map<std::uint64_t, std::string> pieces_;
  std::map<std::uint64_t, std::string>::const_iterator next_ = pieces_.begin();
  std::uint64_t at_ = 0;
  std::uint64_t mismatches_ = 0;
  std::uint64_t first_mismatch_ = 0;
};

class LargeInput : public ::testing::Test {
 protected:
  // The command's output for these bytes alone, from a small file.
  std::string alone(const std::string& bytes) {
    write_file(dir / "alone.raw", bytes);
    EXPECT_EQ(run_vornik({(dir / "alone.raw").string(), (dir / "alone-out.raw").string(), "400",
                          "14", "9", "1"})
                  .status,
              0);
    return read_file(dir / "alone-out.raw");
  }

  // Builds a sparse source of `full_blocks` blocks plus `tail` bytes, with
  // noise in the blocks numbered in `marked` and in the tail, and checks the
  // whole output: every noise block comes out where it belongs and as it
  // does alone, the tail's final pass likewise, everything else is silent,
  // and the length is the source's plus 3000.
  void check_sparse_run(std::uint64_t full_blocks, std::size_t tail,
                        const std::vector<std::uint64_t>& marked, int limit_s) {
    const std::uint64_t length = full_blocks * BLOCK_BYTES + tail;
    std::map<std::uint64_t, std::string> source_pieces;
    std::map<std::uint64_t, std::string> expected;
    std::string bursts;
    for (const std::uint64_t block : marked) {
      const std::string bytes = noise(BLOCK_BYTES, static_cast<unsigned>(block));
      const std::string out = alone(bytes);
      ASSERT_EQ(out.size(), BLOCK_BYTES + 2 * BURST_BYTES);
      const std::string processed = out.substr(BURST_BYTES, BLOCK_BYTES);
      ASSERT_NE(processed, std::string(BLOCK_BYTES, '\0')) << "noise must not come out silent";
      source_pieces[block * BLOCK_BYTES] = bytes;
      expected[BURST_BYTES + block * BLOCK_BYTES] = processed;
      bursts = out;
    }
    const std::string tail_bytes = noise(tail, 77);
    const std::string tail_out = alone(tail_bytes);
    ASSERT_EQ(tail_out.size(), tail + 2 * BURST_BYTES);
    ASSERT_NE(tail_out.substr(BURST_BYTES, tail), std::string(tail, '\0'));
    source_pieces[full_blocks * BLOCK_BYTES] = tail_bytes;
    expected[BURST_BYTES + full_blocks * BLOCK_BYTES] = tail_out.substr(BURST_BYTES, tail);
    // With click on both bursts depend only on the noise generator.
    expected[0] = bursts.substr(0, BURST_BYTES);
    expected[BURST_BYTES + length] = bursts.substr(bursts.size() - BURST_BYTES);

    write_sparse(dir / "big.raw", length, source_pieces);
    SparseChecker checker(expected);
    const Outcome outcome = run_vornik(
        {(dir / "big.raw").string(), standard_output_name, "400", "14", "9", "1"},
        [&](const char* bytes, std::size_t count) {
          checker.take(bytes, count);
          return true;
        },
        limit_s);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(checker.size(), length + 2 * BURST_BYTES);
    EXPECT_EQ(checker.mismatches(), 0u) << "first at output byte " << checker.first_mismatch();
    EXPECT_EQ(fs::file_size(dir / "big.raw"), length);
  }

  TempDir dir;
};

// One block past what a 16-bit block count can number (32767 full blocks):
// the last representable block, the first one beyond it, the last full block
// and the final pass all land in place.
TEST_F(LargeInput, SourceBeyond32767BlocksIsProcessedWhole) {
  check_sparse_run(32769, 1000, {0, 32766, 32767, 32768}, LONG_RUN_LIMIT_S);
}

// Past 4 GiB a 32-bit length wraps: the blocks on either side of 2^32, the
// last full block and the final pass must still land in place.
TEST_F(LargeInput, SourceOver4GiBIsProcessedWhole) {
  constexpr std::uint64_t blocks_in_4gib = (std::uint64_t{1} << 32) / BLOCK_BYTES;
  check_sparse_run(blocks_in_4gib + 3, 1234,
                   {0, blocks_in_4gib - 1, blocks_in_4gib, blocks_in_4gib + 2},
                   RUN_OVER_4GIB_LIMIT_S);
}

// Opening and measuring a source of 4 GiB or more needs 64-bit file offsets,
// which a 32-bit build does not have by default (the open fails with
// EOVERFLOW). Processing all of it is too slow for every run, emulated above
// all; the first processed block arriving right shows that the source was
// opened, measured and read. The reader then stops, as a reader that has
// seen enough does.
TEST_F(LargeInput, SourceOver4GiBOpensAndStreams) {
  const std::uint64_t length = (std::uint64_t{1} << 32) + 3 * BLOCK_BYTES;
  const std::string first_block = noise(BLOCK_BYTES, 11);
  const std::string expected = alone(first_block).substr(0, BURST_BYTES + BLOCK_BYTES);
  write_sparse(dir / "big.raw", length,
               {{0, first_block}, {length - BLOCK_BYTES, noise(BLOCK_BYTES, 12)}});
  ASSERT_EQ(fs::file_size(dir / "big.raw"), length);

  std::string received;
  const Outcome outcome = run_vornik(
      {(dir / "big.raw").string(), standard_output_name, "400", "14", "9", "1"},
      [&](const char* bytes, std::size_t count) {
        received.append(bytes, count);
        return received.size() < expected.size();
      });
  ASSERT_GE(received.size(), expected.size()) << "status " << outcome.status;
  EXPECT_EQ(received.substr(0, expected.size()), expected);
  // Stopped by the closed pipe: never a success, however it ends.
  EXPECT_NE(outcome.status, 0);
}

// A source from a pipe gives an output of unknown length: where it grows
// past what a WAV holds (4294967258 samples), the run fails cleanly, with
// the limit and the raw alternative named, and the old destination whole;
// one sample less fits, and its header is mended to the full count.
TEST_F(LargeInput, WavFromAPipePast4GiBFailsWhole) {
  SKIP_ON_WINDOWS("the 4 GiB stream goes through a POSIX shell line to a Linux checker "
                  "(the slow tests run on Linux x86-64 only)");
  const std::uint64_t largest_fitting = 0xffffffffu - 37u - 2 * BURST_BYTES;
  for (const std::uint64_t length : {largest_fitting + 1, largest_fitting}) {
    write_file(dir / "o.wav", "old bytes");
    const Outcome outcome = run_shell(
        "cd " + shell_word(dir.path()) + " && head -c " + std::to_string(length) +
            " /dev/zero | timeout -k 5 " + std::to_string(RUN_OVER_4GIB_LIMIT_S - 60) +
            " \"$VORNIK\" - o.wav 400 14 9 1",
        RUN_OVER_4GIB_LIMIT_S);
    if (length > largest_fitting) {
      EXPECT_EQ(outcome.status, 255) << outcome.errors;
      for (const char* word : {"cannot write destination", "4294967258", "raw samples"}) {
        EXPECT_NE(outcome.errors.find(word), std::string::npos) << outcome.errors;
      }
      EXPECT_EQ(read_file(dir / "o.wav"), "old bytes");
    } else {
      EXPECT_EQ(outcome.status, 0) << outcome.errors;
      EXPECT_EQ(fs::file_size(dir / "o.wav"), 44 + length + 2 * BURST_BYTES);
      std::ifstream wav(dir / "o.wav", std::ios::binary);
      char head[44];
      wav.read(head, sizeof head);
      const auto le32 = [&](int at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(head[at + i]);
        return v;
      };
      EXPECT_EQ(le32(40), 0xffffffffu - 37u) << "the data size";
      EXPECT_EQ(le32(4), 0xffffffffu - 1u) << "the RIFF size";
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"o.wav"});
    fs::remove(dir / "o.wav");
  }
}

// The command streams: its peak memory does not grow with the source.
TEST_F(LargeInput, PeakMemoryDoesNotGrowWithTheSource) {
  long peak_kib[2];
  const std::uint64_t lengths[2] = {std::uint64_t{1} << 20, std::uint64_t{256} << 20};
  for (int i = 0; i < 2; ++i) {
    write_sparse(dir / "big.raw", lengths[i], {{lengths[i] / 2, noise(BLOCK_BYTES, 1)}});
    const Outcome outcome = run_vornik(
        {(dir / "big.raw").string(), (dir / "out.raw").string(), "400", "14", "9", "1"}, nullptr,
        LONG_RUN_LIMIT_S);
    ASSERT_EQ(outcome.status, 0);
    ASSERT_EQ(fs::file_size(dir / "out.raw"), lengths[i] + 2 * BURST_BYTES);
    if (outcome.peak_rss_kib < 0) {
      GTEST_SKIP() << "this system reports no peak memory of a child that has ended (wine)";
    }
    peak_kib[i] = outcome.peak_rss_kib;
    std::cout << "peak resident set for a " << (lengths[i] >> 20) << " MiB source: "
              << peak_kib[i] << " KiB\n";
  }
  EXPECT_GT(peak_kib[0], 0);
  EXPECT_LE(std::abs(peak_kib[1] - peak_kib[0]), 1024);
}

}  // namespace
