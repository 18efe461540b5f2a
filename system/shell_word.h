// A file name as one word of the command line a user pastes it into: the
// POSIX shell's, or cmd.exe's on Windows. Nothing in the name is expanded
// or run there, and a name that starts with "-" is not taken for an option.
#pragma once

#include <string>
#include <string_view>

// POSIX: the name in single quotes, each ' in it as '\''. Windows, where a
// name holds no ": the name in double quotes, each % as "^%". "./" (".\" on
// Windows) goes before a name that starts with "-".
std::string shell_word(std::string_view name);
