// The four numeric settings of the command line.
#pragma once

#include <cstdint>
#include <string>

// Reads a decimal number the forgiving way: leading white space, one
// optional sign, digits up to the first non-digit (none gives 0), summed in
// a 32-bit integer that wraps; the low 16 bits are the result. Never fails.
std::int16_t parse_number(const char* text);

// How one setting is read: its name on the command line, its range, and
// whether it is a switch (0 off, anything else on) rather than a level.
struct SettingRule {
  const char* name;
  std::int16_t low;
  std::int16_t high;
  bool is_switch;
};

// The value a setting's text gives (parse_number, then the clamp) and, when
// that is not simply the number written, one line telling the user what is
// used instead: for text that is not a plain decimal integer (an optional
// sign and digits, nothing else), a number beyond 16 bits, or a clamp.
// The warning is empty for a plain number in range.
struct SettingReading {
  std::int16_t value;
  std::string warning;
};
SettingReading read_setting(const char* text, const SettingRule& rule);

// Parses and clamps cutoff, resonance, distort and click from the third to
// sixth arguments, and reports each warning on standard error.
void parse_settings(const char* cutoff_arg, const char* resonance_arg, const char* distort_arg,
                    const char* click_arg);
