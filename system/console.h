// Text for a person at a console. A Windows console shows bytes in its own
// code page, not as UTF-8, so text for it goes in as characters instead.
#pragma once

#include <string_view>

// When descriptor fd is a Windows console, writes the UTF-8 `text` to it as
// characters, in one call, and returns true. Returns false, writing nothing,
// for anything else: a file or a pipe, which take the UTF-8 bytes, and any
// other system's terminal, which shows them as they are.
bool write_to_console(int fd, std::string_view text);
