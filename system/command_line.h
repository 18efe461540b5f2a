// Commands that a message advises the user to run, written for the shell
// the system's users type them into.
#pragma once

#include <string>
#include <string_view>

// A path as one word of such a command, where the system's shell wants a
// form of its own (Windows: cmd.exe, in double quotes, with each % outside
// them as ^%, so that nothing in the name is expanded). False where the
// system has none (the caller writes the word as it does elsewhere), and
// for a name that no such word keeps whole.
bool system_shell_word(std::string_view path, std::string& word);
