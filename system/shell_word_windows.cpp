#include "system/shell_word.h"

// Inside double quotes cmd.exe takes every character as it is except %,
// which it expands when a variable of that name exists; outside them ^%
// is a plain %. A Windows name holds no quote and no control character.
std::string shell_word(std::string_view name) {
  std::string word = "\"";
  if (!name.empty() && name[0] == '-') word += ".\\";
  for (const char c : name) {
    if (c == '%') {
      word += "\"^%\"";
    } else {
      word += c;
    }
  }
  return word + "\"";
}
