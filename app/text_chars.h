// The character classes the command line is read by: ASCII only, whatever
// the locale, so a word means the same on every system.
#pragma once

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
