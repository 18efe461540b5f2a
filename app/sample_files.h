// Opening the source and the destination.
//
// An argument of "-", or a path into the process's own table of descriptors
// (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, by any
// route), stands for a descriptor the caller passed: it is used as it stands
// (a copy of it, so closing ours leaves the caller's), never reopened,
// rewound or truncated, so its offset and append mode hold. Only
// descriptors open when the run started count. Any other argument is a
// path. Each failure is reported on standard error, naming the file, and
// leaves nothing open or created.
#pragma once

// Before anything is opened: finds the descriptor each argument names, and
// whether the caller passed it open, and refuses (false, after reporting it)
// when the two arguments already name one object that must not be both, so
// that a FIFO named as both is refused before an open could wait on it.
bool take_arguments(const char* source_arg, const char* dest_arg);

// After take_arguments: true when the destination argument stands for a
// descriptor the caller passed, false for a path.
bool destination_is_passed();

// Opens the source for reading into source_fd. A missing or unreadable file,
// a folder, or a descriptor that is closed or open for writing only fails.
bool open_source(const char* arg);

// Opens the destination for writing only into dest_fd; it is never read.
// A path naming a regular file or nothing is replaced (open_destination_path)
// or, where that cannot be, written in place and truncated, once it is clear
// it is not the source. The two ends must not be the same file, block
// device, FIFO or pipe: that fails, with nothing written, and is found
// before an open that could wait. The same socket or character device (a
// terminal, the null device) may be both: it reads and writes apart.
bool open_destination(const char* source_arg, const char* dest_arg);

// Ends the destination: closes it and, when it replaces a file, renames the
// new file over the old one only if everything before succeeded (`written`);
// otherwise the new file is removed. False, after reporting it, when the
// close or the rename fails.
bool finish_destination(const char* dest_arg, bool written);
