// The usage banner as a user sees it after a wrong argument count: every
// line exactly as below, the version from the project's own, and one more
// newline at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace fs = std::filesystem;

namespace {

// "V" and the major.minor part of the project's version (VORNIK_VERSION,
// such as "1.3.0"), as the version box shows it.
std::string banner_version() {
  const std::string version = VORNIK_VERSION;
  std::string shown = "V";
  shown.append(version, 0, version.find('.', version.find('.') + 1));
  return shown;
}

// The seventeen lines without their newlines.
std::vector<std::string> expected_lines() {
  return {
      "                                                                         ",
      "                          ╔═══════════════════╗                          ",
      "                          ║    V o r n i k    ║                          ",
      "                          ╚═════╤══════╤══════╝                          ",
      "                                │ " + banner_version() +
          " │                                 ",
      "                                └──────┘                                 ",
      "     Five-bin frequency shift and distortion for 8-bit speech samples    ",
      "                                                                         ",
      "USAGE: vornik __source.sam ____dest.sam cutoff resonance distort click   ",
      "                                                                         ",
      "  __source.sam  =  Name of raw 8bit signed speech source sample          ",
      "  ____dest.sam  =  Name of raw 8bit signed speech destination sample     ",
      "                                                                         ",
      "        cutoff  =  Filter-Cutoff-Frequency         (100-1000, good: ~400)",
      "     resonance  =  Enhancement of Cutoff-Frequency (1-64, good: ~14)     ",
      "       distort  =  Distortion Level                (1-32, kewl:   9)     ",
      "         click  =  Add static click                (1 = ON, 0 = OFF)     ",
  };
}

// Characters, not bytes: the frame's box-drawing characters take three
// bytes each in UTF-8.
std::ptrdiff_t code_points(const std::string& line) {
  return std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

TEST(Banner, WrongArgumentCountShowsEveryLineAndCreatesNothing) {
  const std::vector<std::vector<std::string>> calls{
      {},
      {"in.raw", "out.raw", "400", "14", "9"},
      {"in.raw", "out.raw", "400", "14", "9", "1", "x"}};
  const std::vector<std::string> expected = expected_lines();
  ASSERT_EQ(expected.size(), 17u);
  std::string whole;
  for (const std::string& line : expected) whole += line + "\n";
  whole += "\n";

  for (const auto& call : calls) {
    TempDir dir;
    std::vector<std::string> args;
    for (const std::string& a : call) args.push_back((dir / a).string());
    const Outcome outcome = run_vornik(args);
    EXPECT_EQ(outcome.status, 1) << call.size() << " arguments";
    EXPECT_FALSE(fs::exists(dir / "out.raw")) << call.size() << " arguments";

    // Line by line first, so that a failure names the line.
    std::istringstream lines(outcome.output);
    std::vector<std::string> shown;
    for (std::string line; std::getline(lines, line);) shown.push_back(line);
    for (std::size_t i = 0; i < std::min(shown.size(), expected.size()); ++i) {
      EXPECT_EQ(shown[i], expected[i]) << "line " << i + 1;
      EXPECT_EQ(code_points(shown[i]), 73) << "line " << i + 1;
    }
    // Then the whole: each line ends in a newline and one more follows.
    EXPECT_EQ(outcome.output, whole) << call.size() << " arguments";
  }
}

}  // namespace
