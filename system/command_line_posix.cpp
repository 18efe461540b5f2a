/*
 * Refuses every path and leaves `word` untouched, so callers quote it themselves.
 */
#include "system/command_line.h"

bool system_shell_word(std::string_view, std::string&) { return false; }
