/*
 * Quotes the name in one pass, so that it's, for example, comes out as 'it'\''s' in the POSIX
 * branch.
 */
#include "system/shell_word.h"

std::string shell_word(std::string_view name) {
#ifdef _WIN32
  std::string word = "\"";
  if (!name.empty() && name[0] == '-') word += ".\\";
  word += name;
  return word + "\"";
#else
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
#endif
}
