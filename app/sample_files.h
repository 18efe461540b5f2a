// Opening the source and the destination.
#pragma once

// Opens the source for reading into source_fd. A missing or unreadable file
// or a directory fails; nothing is left open then.
bool open_source(const char* path);

// Opens the destination into dest_fd. A new or regular file is opened for
// reading and writing (created with mode 0666 less the umask) and, unless it
// is the source itself, truncated. Anything else that exists (a pipe, a
// terminal, /dev/null) is opened for writing only and written as it is.
// Fails, leaving nothing open and nothing changed, when the open fails or
// the destination is the same file as the source.
bool open_destination(const char* path);
