#include "app/banner.h"

#include <cstdio>
#include <string>

#include "system/console.h"

namespace {

constexpr int STANDARD_OUTPUT = 1;

// VORNIK_BANNER_VERSION is "V" and the project's major.minor version, set by
// the build. Its box below the name is drawn for four characters.
static_assert(sizeof VORNIK_BANNER_VERSION - 1 == 4,
              "the version box in the banner fits a version of the form V1.3 only");

// Seventeen lines, each 73 characters wide (blank-padded) and ending in a
// newline; UTF-8 box-drawing characters for the title.
const char usage_banner[] =
    "                                                                         \n"
    "                          ╔═══════════════════╗                          \n"
    "                          ║    V o r n i k    ║                          \n"
    "                          ╚═════╤══════╤══════╝                          \n"
    "                                │ " VORNIK_BANNER_VERSION
    " │                                 \n"
    "                                └──────┘                                 \n"
    "     Five-bin frequency shift and distortion for 8-bit speech samples    \n"
    "                                                                         \n"
    "USAGE: vornik __source.sam ____dest.sam cutoff resonance distort click   \n"
    "                                                                         \n"
    "  __source.sam  =  Name of raw 8bit signed speech source sample          \n"
    "  ____dest.sam  =  Name of raw 8bit signed speech destination sample     \n"
    "                                                                         \n"
    "        cutoff  =  Filter-Cutoff-Frequency         (100-1000, good: ~400)\n"
    "     resonance  =  Enhancement of Cutoff-Frequency (1-64, good: ~14)     \n"
    "       distort  =  Distortion Level                (1-32, kewl:   9)     \n"
    "         click  =  Add static click                (1 = ON, 0 = OFF)     \n";

}  // namespace

void show_banner() {
  // A console is given the characters, so the box drawing shows in any code
  // page; a file or pipe gets the same bytes as on every system.
  if (write_to_console(STANDARD_OUTPUT, std::string(usage_banner) + "\n")) return;
  // puts adds one more newline, so the banner ends with an empty line.
  std::puts(usage_banner);
}
