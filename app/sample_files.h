// Opening the source and the destination.
//
// An argument of "-", /dev/stdin, /dev/stdout, /dev/stderr or /dev/fd/N
// stands for a descriptor the caller passed: it is used as it stands (a copy
// of it, so closing ours leaves the caller's), never reopened, rewound or
// truncated, so its offset and append mode hold. Any other argument is a
// path. Each failure is reported on standard error, naming the file, and
// leaves nothing open.
#pragma once

// Before either file is opened: false, after reporting it, when the two
// arguments already name one object, so that a FIFO named as both is
// refused before an open could wait on it.
bool names_differ(const char* source_arg, const char* dest_arg);

// Opens the source for reading into source_fd. A missing or unreadable file,
// a folder, or a descriptor that is closed or open for writing only fails.
bool open_source(const char* arg);

// Opens the destination for writing only into dest_fd; it is never read.
// A path that does not exist is created with mode 0666 less the umask, and
// an existing regular file is truncated, but only once it is clear it is not
// the source. The destination is the source when both are the same file,
// FIFO, pipe or socket, or devices with the same device number: that fails,
// with nothing written, and is found before an open that could wait.
bool open_destination(const char* source_arg, const char* dest_arg);
