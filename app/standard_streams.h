// The caller's standard streams and the names that stand for descriptors.
#pragma once

// Opens /dev/null on whichever of descriptors 0, 1 and 2 the caller left
// closed, and remembers which they were. Afterwards every file the command
// opens lands on descriptor 3 or above, so no message or banner can ever be
// written into a sample file. Call before anything is opened.
void guard_standard_descriptors();

// True when descriptor `fd` (0, 1 or 2) was closed when the command started.
bool was_closed_at_start(int fd);

// The descriptor that an argument names, or -1 for an ordinary path:
// "-" is `dash_fd` (0 for the source, 1 for the destination), /dev/stdin,
// /dev/stdout and /dev/stderr are 0, 1 and 2, and /dev/fd/N is N.
int descriptor_named(const char* arg, int dash_fd);
