#include "system/shell_word.h"

// In single quotes the POSIX shell takes every character as it is but the
// quote itself, which ends them: it is written '\'' (end, a quoted quote,
// start again).
std::string shell_word(std::string_view name) {
  std::string word = "'";
  if (!name.empty() && name[0] == '-') word += "./";
  for (const char c : name) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}
