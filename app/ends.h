// What the two arguments name, found before anything is opened, and the two
// open descriptors the core reads and writes through.
//
// An argument of "-", or a path into the process's own table of descriptors
// (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, by any
// route), stands for a descriptor the caller passed: it is used as it stands
// (a copy of it, so closing ours leaves the caller's), never reopened,
// rewound or truncated, so its offset and append mode hold. Only
// descriptors open when the run started count. Any other argument is a path.
#pragma once

#include <string>

#include "core/io/sample_io.h"
#include "system/files.h"

extern int source_fd;  // open for reading once open_source succeeded
extern int dest_fd;    // open for writing once open_destination succeeded

// What one argument names: the descriptor (-1 for a path) and whether the
// caller passed it open.
struct NamedEnd {
  int fd = -1;
  bool passed_open = false;
};
extern NamedEnd source_end;
extern NamedEnd dest_end;

// What the source is, once it is open.
extern ObjectId source_id;

// Finds what each argument names and refuses (false, after reporting it)
// when the two already name one object that must not be both, so that a
// FIFO named as both is refused before an open could wait on it. When the
// destination is the object standard error writes to (not a terminal or
// other character device), messages are dropped from then on, so that none
// lands in the output.
bool take_arguments(const char* source_arg, const char* dest_arg);

// The ends must differ where writing one could change or block what the
// other reads: the same file, block device, FIFO or pipe. A socket or a
// character device reads and writes apart, so it may be both. An object the
// system cannot identify (a Windows pipe or console) is never taken for
// another.
bool must_differ(const ObjectId& a, const ObjectId& b);

// What an argument names, without opening it: the object a path names
// (through any link), or a passed descriptor's. False when it cannot be told.
bool look_up(const char* arg, const NamedEnd& end, ObjectId& id);

// A copy of a passed descriptor above the standard ones, checked for the
// access the command needs. -1 after reporting why not.
int passed_descriptor(const NamedEnd& end, const char* arg, bool for_reading);

// For a run that ends on a failure of one end, once it is reported (the
// report's false is `reported`): closes that end's descriptor, source_fd or
// dest_fd, and leaves -1 in it. False.
bool fail_closing(int& fd, bool reported);

// Reports that the destination is the source; false.
bool refuse_source(const char* source_arg, const char* dest_arg);

// source_fd and dest_fd as the core's sample ends.
SampleEnds descriptor_ends();
