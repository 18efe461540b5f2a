#include "system/command_line.h"

// Inside double quotes cmd.exe takes every character as it is except %,
// which it expands when a variable of that name exists; outside them ^%
// is a plain %. A quote cannot be in a Windows name, nor a control
// character: such a text is left to the caller.
bool system_shell_word(std::string_view path, std::string& word) {
  word.assign(1, '"');
  for (const char c : path) {
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
    if (c == '%') {
      word += "\"^%\"";
    } else {
      word += c;
    }
  }
  word += '"';
  return true;
}
