// Messages for the user on standard error: one line each, "vornik: " first.
// Standard output carries only the banner or samples.
#pragma once

#include <string>
#include <string_view>

// Writes "vornik: <message>\n" to standard error in one write, so lines of
// runs that share a terminal or a log do not mix. A message that cannot be
// written (a reader that has gone, a closed or full standard error) is
// dropped: it never ends the run.
void report(std::string_view message);

// From now on, messages are dropped: standard error writes into the
// destination, where a message would become part of the output.
void drop_messages();

// Reports "<what> "<arg>": <why>" (the argument quoted) and returns false,
// for a failure the run ends on.
bool report_about(std::string_view what, std::string_view arg, std::string_view why);

// The same for the source, whose "-" is standard input and is called so:
// "<what> standard input: <why>".
bool report_about_source(std::string_view what, std::string_view arg, std::string_view why);

// How a message names the source: "standard input" for "-", else the name
// quoted.
std::string source_named(std::string_view arg);

// The text between double quotes, so a name or argument can never break the
// line, reach a terminal as a control, or print the same as another: a
// quote gets a backslash before it, and so does a backslash where it is not
// the system's separator (on Windows it is shown as typed); control
// characters (C0, DEL, and C1 as UTF-8), characters that print as nothing or
// turn the text around (zero-width, direction, U+FEFF, the soft hyphen) and
// bytes that are not UTF-8 become \xNN, one for each byte.
std::string quoted(std::string_view text);

// True when quoted() escapes nothing in `text` but what it marks with a
// backslash: the text prints as it is.
bool prints_as_is(std::string_view text);

// The system's own text for an error number (on Windows, for the Windows
// error behind it).
std::string error_text(int error);
