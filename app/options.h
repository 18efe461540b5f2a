// The command line in its forms. Six words of which none is a known option
// and none is "--" are the original form: source, dest and four numbers read
// forgivingly (arguments.h), unless the last is an existing folder, the
// third to fifth are files and the four are not all numbers: then they are
// five sources into that folder. Any other line with a word that starts with "-"
// and a letter, or with "--", is read strictly: options in the GNU way
// (--distort=9, --distort 9, -d 9, -d9) anywhere among the names, "--"
// ending them, and any fault refused before anything is opened. Without an
// option, two names take the defaults, and more names than two end in a
// folder; any other count gets the banner.
//
// Names: SOURCE DEST, or SOURCE... FOLDER (the last name an existing
// folder), or -t FOLDER SOURCE...: each result goes into the folder under
// its source's own name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/shared/buffers.h"

// How the destination is written: as its name says (a name ending in .wav
// or .wave is a WAV, anything else and a passed descriptor raw samples), or
// as --type says, whatever the name.
enum class DestType { by_name, wav, raw };

// Whether `word` makes a six-word line the strict form: "--" itself, or a
// known option in any of its spellings (--distort, --distort=4, -d, -d4,
// -h). Other words starting with "-" ("-", "-5", "--take1.wav", "-x") keep
// the six-argument form's meaning.
bool is_option_word(const char* word);

struct CommandLine {
  enum class Kind {
    run,          // the names and settings below
    help,         // --help
    version,      // --version
    refused,      // a strict form's fault, told in `problem`
    wrong_count,  // no option, and no count of names it can take
  };
  Kind kind = Kind::wrong_count;
  // The sources, and the destination or the folder the results go into;
  // words of argv (or, for a value glued to -t, the rest of one).
  std::vector<const char*> sources;
  const char* dest = nullptr;
  bool into_folder = false;
  // The six-argument form: its settings are argv[3..6], read forgivingly.
  bool six_arguments = false;
  // Every other run's settings, the defaults unless an option changed them.
  Settings settings;
  DestType type = DestType::by_name;
  std::string problem;
};

// Reads argv as main receives it. Options are taken left to right; the
// first fault, --help or --version ends the reading. A repeated option
// takes its last value. Whether a name is an existing folder is looked up.
CommandLine read_command_line(int argc, const char* const argv[]);

// The result of `source` in `folder`: the folder, a separator unless it ends
// in one, and the source's last name (trailing separators left out).
std::string name_in_folder(std::string_view folder, std::string_view source);

// Why --bits=16 is refused for `dest`, which gets raw 8-bit samples: a name
// that is no WAV's, or (`descriptor`) a descriptor passed to the command.
std::string sixteen_bits_refusal(std::string_view dest, bool descriptor);
