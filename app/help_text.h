// What --help and --version write to standard output.
#pragma once

#include <string>

// The help: both forms of the command line, the files it takes, each
// option, what the sample rate changes and three examples.
std::string help_text();

// "vornik " and the version, the code path the stages run (so a bug report
// can say which ran), then the licence line.
std::string version_text();

// Writes `text` to standard output (as characters to a Windows console);
// false when it could not all be written.
bool show_text(const std::string& text);
