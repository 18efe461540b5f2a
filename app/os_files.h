// The few things the command asks of the operating system's files, so the
// rest of app/ reads the same on every platform: descriptors, opening by
// name, what an open object is, and truncation. Every descriptor this opens
// or copies is binary (no newline or end-of-file translation) and is not
// passed on to other programs.
#pragma once

#include <cstdint>

// What an object is, enough to tell whether two open names are one object.
struct ObjectId {
  enum class Kind { unknown, file, folder, pipe, socket, char_device, block_device };
  Kind kind = Kind::unknown;
  bool known = false;        // false: the system cannot tell; never the same as anything
  std::uint64_t volume = 0;  // the file system, for files, folders, pipes and sockets
  std::uint64_t index = 0;   // the object within it; for devices, the device number
};

// The descriptor that an argument names, or -1 for an ordinary path: "-" is
// `dash_fd` (0 for the source, 1 for the destination) and, where the system
// has them, /dev/stdin, /dev/stdout, /dev/stderr and /dev/fd/N.
int descriptor_named(const char* arg, int dash_fd);

bool descriptor_is_open(int fd);

// Puts the null device on descriptor fd, which must be closed.
void open_null_on(int fd);

// Makes an open descriptor binary: no newline or end-of-file translation
// (which only Windows does), so the banner's bytes are the same everywhere.
void use_binary_mode(int fd);

// A copy of an open descriptor, numbered above the standard ones; -1 with
// errno set when it cannot be made.
int copy_descriptor(int fd);

// Whether an open descriptor was opened for reading, writing or both. Where
// the system cannot say, both.
bool can_read(int fd);
bool can_write(int fd);

// Opens a path for reading, or for writing only, creating it (mode 0666 less
// the umask) without truncating it. -1 with errno set on failure. Where the
// system has sharing rules (Windows), the file opened for reading cannot be
// opened for writing meanwhile: that open fails with EBUSY.
int open_for_reading(const char* path);
int open_for_writing(const char* path);

// What an open descriptor, or the object a path names, is. False with errno
// set when it cannot be told. identify_path opens nothing that could wait.
bool identify_open(int fd, ObjectId& id);
bool identify_path(const char* path, ObjectId& id);

// Empties an open regular file. False with errno set on failure.
bool truncate_file(int fd);
