#include "app/help_text.h"

#include <cstdio>

#include "core/stages/cpu_path.h"
#include "system/console.h"
#include "system/manual.h"

namespace {

constexpr int STANDARD_OUTPUT = 1;

}  // namespace

std::string help_text() {
  return "Usage: vornik SOURCE DEST [OPTION]...\n"
         "  or:  vornik SOURCE DEST CUTOFF RESONANCE DISTORT CLICK\n"
         "Turn a recorded voice into a harsh, metallic robot voice.\n"
         "\n"
         "SOURCE is a WAV file (PCM of 8 to 32 bits or float, any rate, any number of\n"
         "channels, mixed to one) or raw signed 8-bit samples at 8000 per second; '-'\n"
         "is standard input. A DEST ending in .wav (any case) is written as a mono WAV\n"
         "at the source's rate; any other name, and '-' for standard output, gets raw\n"
         "signed 8-bit samples. A name that starts with '-' is given as ./-name.\n"
         "\n"
         "Options, anywhere among the two names (--distort=9 or --distort 9; '--' ends\n"
         "them):\n"
         "  --distort=N     how hard each block is driven into clipping, 1 to 32\n"
         "                  (default 9)\n"
         "  --click=on|off  a burst of noise at each end (default on; also yes/no,\n"
         "                  true/false, 1/0)\n"
         "  --bits=8|16     a WAV destination's bits per sample (default 8); 16 holds\n"
         "                  the same samples, each times 256\n"
         "  --gate=DB       a block whose source peak is below DB dBFS (a whole number\n"
         "                  from -120 to 0) comes out as silence instead of being\n"
         "                  levelled to full scale, so pauses and room tone stay quiet\n"
         "                  (default off)\n"
         "  --help          show this help and exit\n"
         "  --version       show the version and exit\n"
         "\n"
         "The second form is the original one, kept for scripts: its numbers are read\n"
         "forgivingly and pulled into range, with a warning. CUTOFF (100-1000) and\n"
         "RESONANCE (1-64) change nothing, DISTORT is 1-32, CLICK 0 is off and any other\n"
         "number on. The first form's defaults are those of '400 14 9 1'.\n"
         "\n"
         "Every block of 4096 samples is moved up by 5/2048 of the sample rate and faded\n"
         "every 2048 samples (a chop), and each end gets 1500 samples of click, so the\n"
         "rate sets all three:\n"
         "  rate     shift      chops per second   click at each end\n"
         "  8000      19.5 Hz    3.9               188 ms\n"
         "  22050     53.8 Hz   10.8                68 ms\n"
         "  44100    107.7 Hz   21.5                34 ms\n"
         "  48000    117.2 Hz   23.4                31 ms\n"
         "\n"
         "Examples:\n"
         "  vornik voice.wav robot.wav\n"
         "  vornik --gate=-40 --bits=16 voice.wav robot.wav\n"
         "  espeak-ng --stdout \"Hello\" | vornik - robot.wav --distort=4 --click=off\n"
         "\n"
         "Exit status: 0 when done, 1 for a command line it cannot take (nothing is\n"
         "written), 255 when a file cannot be read or written. " +
         std::string(manual_pointer());
}

std::string version_text() {
  return std::string("vornik " VORNIK_VERSION "\n") + "code path: " + cpu_path_name(cpu_path()) +
         "\nCopyright (c) 2026 the Vornik authors; released under the MIT licence.\n";
}

bool show_text(const std::string& text) {
  if (write_to_console(STANDARD_OUTPUT, text)) return true;
  const bool put = std::fputs(text.c_str(), stdout) >= 0;
  return std::fflush(stdout) == 0 && put;
}
