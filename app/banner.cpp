#include "app/banner.h"

#include <cstdio>

// Seventeen lines, each 73 characters wide (blank-padded) and ending in a
// newline; UTF-8 box-drawing characters for the title.
const char usage_banner[] =
    "                                                                         \n"
    "                          ╔═══════════════════╗                          \n"
    "                          ║    V o r n i k    ║                          \n"
    "                          ╚═════╤══════╤══════╝                          \n"
    "                                │ V1.3 │                                 \n"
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

void show_banner() {
  // puts adds one more newline, so the banner ends with an empty line.
  std::puts(usage_banner);
}
