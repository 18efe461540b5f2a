// The few things the command asks of the operating system's files, so the
// front end reads the same on every platform: descriptors, opening by name,
// what an open object is, reading and writing, truncation and replacement. Every
// descriptor this opens or copies is binary (no newline or end-of-file
// translation) and is not passed on to other programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
// has them, any path that leads into the process's own table of descriptors
// (/dev/fd/N, /proc/self/fd/N, /dev/stdout and the like, by any route of
// links, "//" or "/./"). A number the system would not take (a leading
// zero, one beyond the descriptors' range) is no descriptor.
int descriptor_named(const char* arg, int dash_fd);

bool descriptor_is_open(int fd);

// Closes a descriptor: 0, or -1 with errno set (the descriptor is closed
// all the same).
int close_descriptor(int fd);

// One read of what descriptor fd has, up to `count` bytes, or one write of
// what it takes: an interrupted call is made again, and a descriptor that is
// non-blocking (shared with another program that set it so) is waited on
// until it is ready. The bytes moved, 0 at the end of a read (or for a write
// that took nothing), or -1 with errno set.
std::ptrdiff_t read_descriptor(int fd, void* to, std::size_t count);
std::ptrdiff_t write_descriptor(int fd, const void* from, std::size_t count);

// Puts on descriptor fd, which must be closed, something that can never
// hold a sample: the null device or, where there is none, the root folder
// opened for reading or a pipe whose other end is closed. False when none
// can be had.
bool fill_closed_descriptor(int fd);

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

// Moves an open file's offset as lseek does (whence SEEK_SET, SEEK_CUR or
// SEEK_END), in 64 bits on every system: the new offset, or -1 with errno set.
std::int64_t seek_file(int fd, std::int64_t offset, int whence);

// The system's own words for why a call of this layer failed with errno
// `error`: on Windows those of the Windows error behind it (in the user's
// language), elsewhere strerror's.
std::string system_error_text(int error);

// Whether a backslash separates the names of a path, as on Windows, so that
// a message shows it as typed.
bool backslash_is_separator();

// Writes a message to standard error, as much of it as it takes. A reader
// that has gone, a full or closed standard error end the writing quietly:
// they never stop the process.
void write_to_standard_error(const char* bytes, std::size_t count);

// Opens a destination path for writing. Where it names a regular file or
// nothing, the output goes into a new file in the same folder (through a
// link: beside the file the link names), with the old file's mode, owner,
// group and extended attributes (its access list among them), or 0666 less
// the umask; `replacing` is then true, and only replace_destination makes it
// the destination. Where the system can, the new file has no name until
// then; elsewhere it is created exclusively under a hidden name. Where a
// replacement would change what others see (the folder takes no new file,
// the file has other hard links, its owner, group or an attribute could not
// be kept) and for anything but a regular file, it is the path itself opened
// for writing (created if absent, never truncated) and `replacing` is false;
// a regular file written so is locked for the run (an advisory lock: a
// second run writing it in place waits for the first). A file that cannot
// be opened for writing fails as it would, and so does a file that became a
// symbolic link after its links were followed. -1 with errno set on
// failure, with nothing created.
//
// While the new file exists, every signal that would end the process (and
// that the caller does not ignore) removes it before it takes effect.
int open_destination_path(const char* path, bool& replacing);

// Puts the new file, written and closed, in the destination's place. False
// with errno set when it cannot; the new file is gone either way. Once this
// has succeeded, the signals that would end the process are held, and
// dropped, until it exits: the run is done, and its status must say so. (A
// process that starts another replacement gets its own mask back first.)
bool replace_destination();

// Removes the new file, if there is one, leaving the destination as it was.
void discard_new_destination();
