// Opening the source and reading its format, as the command meets them: a
// source that cannot be read is refused, with its reason on standard error,
// before the destination is looked at.
#pragma once

#include <cstdint>

// After take_arguments: opens the source into source_fd and reads its
// signature and, for a WAV, its header up to the samples. False, after
// reporting it, with nothing left open: a missing or unreadable file, a
// folder, a descriptor that is closed or open for writing only, a bad or
// unsupported WAV, another container, a *.wav without a WAV header, a read
// that fails.
bool open_source(const char* arg);

// The source's bytes from where it stood when opened to its end, where that
// was known before it was read (a regular file); else nullptr.
const std::uint64_t* source_length();
