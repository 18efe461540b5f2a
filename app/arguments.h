// The four numeric settings of the command line.
#pragma once

#include <cstdint>

// Reads a decimal number the forgiving way: leading white space, one
// optional sign, digits up to the first non-digit (none gives 0), summed in
// a 32-bit integer that wraps; the low 16 bits are the result. Never fails.
std::int16_t parse_number(const char* text);

// Parses and clamps cutoff, resonance, distort and click from the third to
// sixth arguments.
void parse_settings(const char* cutoff_arg, const char* resonance_arg, const char* distort_arg,
                    const char* click_arg);
