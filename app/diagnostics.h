// Messages for the user on standard error: one line each, "vornik: " first.
// Standard output carries only the banner or samples.
#pragma once

#include <string>
#include <string_view>

// Writes "vornik: <message>\n" to standard error in one write, so lines of
// runs that share a terminal or a log do not mix.
void report(std::string_view message);

// The text between double quotes, with quotes and control characters
// escaped, so a name or argument can never break the line. Backslashes stay
// as they are: Windows paths are full of them.
std::string quoted(std::string_view text);

// The system's own text for an error number.
std::string error_text(int error);
