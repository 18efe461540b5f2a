// The command line in its two forms. Without an option it is read as it
// always was: six arguments (source, dest and four numbers read forgivingly
// by arguments.h), or two names, which take the defaults; any other count
// gets the banner. With an option it is read strictly: long options in the
// GNU form (--distort=9 or --distort 9) anywhere among the two names, "--"
// ending them, and any fault refused before anything is opened.
#pragma once

#include <string>

#include "core/shared/buffers.h"

// Whether `word` makes the command line the strict form: "--" itself, or
// "--" and a letter. Other words starting with "-" ("-", "-5", "--5") keep
// the six-argument form's meaning.
bool is_option_word(const char* word);

struct CommandLine {
  enum class Kind {
    run,          // the names and settings below
    help,         // --help
    version,      // --version
    refused,      // a strict form's fault, told in `problem`
    wrong_count,  // no option and neither two nor six arguments
  };
  Kind kind = Kind::wrong_count;
  // Where the source and the destination are in argv; 0 until found.
  int source_at = 0;
  int dest_at = 0;
  // The six-argument form: its settings are argv[3..6], read forgivingly.
  bool six_arguments = false;
  // Every other run's settings, the defaults unless an option changed them.
  Settings settings;
  std::string problem;
};

// Reads argv as main receives it. Options are taken left to right; the
// first fault, --help or --version ends the reading. A repeated option
// takes its last value.
CommandLine read_command_line(int argc, const char* const argv[]);
