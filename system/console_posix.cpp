/*
 * Writes nothing and returns false for every descriptor, leaving output to callers.
 */
#include "system/console.h"

bool write_to_console(int, std::string_view) { return false; }
