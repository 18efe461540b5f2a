/*
 * Builds the help and version texts as whole strings and puts a finished text on standard output.
 * The two builders write nothing themselves, so show_text is the one place where output can fail.
 * The numbers most likely to drift are taken from the constants and the default Settings that the
 * option reader also uses, while the rest of the wording is fixed text.
 */
#include "app/help_text.h"

#include <cstdio>

#include "app/exit_status.h"
#include "app/options.h"
#include "app/run_engine.h"
#include "core/stages/cpu_path.h"
#include "core/stages/gate.h"
#include "system/console.h"

namespace {

// The descriptor number for the console attempt; the fallback in show_text goes through the C
// stream stdout instead.
constexpr int STANDARD_OUTPUT = 1;

}  // namespace

std::string help_text() {
  // The same bounds that read_distort checks, so the help cannot promise a value that the option
  // refuses.
  const std::string distort_range =
      std::to_string(DISTORT_LOWEST) + " to " + std::to_string(DISTORT_HIGHEST);
  const std::string gate_range =
      std::to_string(GATE_LOWEST_DB) + " to " + std::to_string(GATE_HIGHEST_DB);
  // Default-constructed, as in CommandLine, so the distort and bits shown are what a run without
  // those options gets. The click and gate defaults are words in the text below and have to be
  // changed by hand.
  const Settings defaults;
  // Line breaks are set by hand, so a longer inserted number lengthens its line. The table is
  // worked out by hand too: at 8000, 8000 * 5 / 2048 is 19.5 Hz, 8000 / 2048 is 3.9 chops, and
  // 1500 / 8000 s is 188 ms. A change to the block, shift, fade or click length must be carried
  // into it.
  return "Usage: vornik [OPTION]... SOURCE DEST\n"
         "  or:  vornik [OPTION]... SOURCE... FOLDER\n"
         "  or:  vornik [OPTION]... -t FOLDER SOURCE...\n"
         "  or:  vornik SOURCE DEST CUTOFF RESONANCE DISTORT CLICK\n"
         "Turn a recorded voice into a harsh, metallic robot voice.\n"
         "\n"
         "SOURCE is a WAV file (PCM of 8 to 32 bits or float, any rate, any number of\n"
         "channels, mixed to one) or raw signed 8-bit samples at 8000 per second; '-'\n"
         "is standard input. A DEST ending in .wav or .wave (any case) is written as a\n"
         "mono WAV at the source's rate; any other name, and '-' for standard output,\n"
         "gets raw signed 8-bit samples. Into a FOLDER, each result takes its source's\n"
         "own name. A name that starts with '-' is given as ./-name.\n"
         "\n"
         "Options, anywhere among the names (--distort=9, --distort 9, -d 9 or -d9;\n"
         "'--' ends them):\n"
         "  -d, --distort=N   how hard each block is driven into clipping, " + distort_range +
         "\n"
         "                    (default " + std::to_string(defaults.distort) + ")\n"
         "      --click=on|off  a burst of noise at each end (default on; also yes/no,\n"
         "                    true/false, 1/0)\n"
         "  -b, --bits=8|16   a WAV destination's bits per sample (default " +
         std::to_string(defaults.bits) + "); 16 holds\n"
         "                    the same samples, each times 256\n"
         "  -g, --gate=DB     a block whose source peak is below DB dBFS (a whole number\n"
         "                    from " + gate_range + ") comes out as silence instead of being\n"
         "                    levelled to full scale, so pauses stay quiet (default off)\n"
         "      --type=wav|raw  write the destination as a WAV or as raw samples,\n"
         "                    whatever its name ('-' too)\n"
         "  -t, --target-directory=FOLDER  put every result into FOLDER\n"
         "  -h, --help        show this help and exit\n"
         "  -V, --version     show the version and exit\n"
         "\n"
         "The last form is the original one, kept for scripts: six words, none of them\n"
         "an option. Its numbers are read forgivingly and pulled into range, with a\n"
         "warning. CUTOFF (100-1000) and RESONANCE (1-64) change nothing, DISTORT is\n"
         "1-32, CLICK 0 is off and any other number on. The other forms' defaults are\n"
         "those of '400 14 9 1'.\n"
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
         "  vornik -g -40 -b 16 voice.wav robot.wav\n"
         "  vornik samples/*.wav robots/\n"
         "  vornik --type=wav voice.wav - | sox - robot.flac\n"
         "\n"
         "Exit status: 0 when done, 1 for a command line it cannot take (nothing is\n"
         "written), " + std::to_string(STATUS_FAILED) +
         " when a file cannot be read or written (into a folder: when\n"
         "any could not, once all were tried). 'man vornik' has the details.\n";
}

std::string version_text() {
  // VORNIK_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time.
  return std::string("vornik " VORNIK_VERSION "\n") + "code path: " + cpu_path_name(run_engine().cpu_path()) +
         "\nCopyright (c) 2026 the Vornik authors; released under the MIT licence.\n";
}

// Tries the console first and falls back to stdio when that returns false.
bool show_text(const std::string& text) {
  if (write_to_console(STANDARD_OUTPUT, text)) return true;
  const bool put = std::fputs(text.c_str(), stdout) >= 0;
  // Output may sit in the buffer until the flush, so a full disk can show up only here. The flush
  // stands first in the test so that it runs even after fputs has failed.
  return std::fflush(stdout) == 0 && put;
}
