// The two open sample files and the checked reads and writes on them.
//
// Reads and writes go through buffers of several blocks. A failed read, a
// failed or short write records what failed; from then on reads return
// nothing (the source is not read again) and writes do nothing, so the run
// drains quickly and the front end turns the record into its message and
// exit status. A descriptor that is non-blocking (shared with another
// program that set it so) is waited on until it is ready.
#pragma once

#include <cstddef>
#include <cstdint>

extern int source_fd;  // open for reading from the start of the run
extern int dest_fd;    // open for writing from the start of the run

// True when a read of the source can wait for input (a pipe, a terminal, a
// socket): before such a read, whatever processed output is buffered goes
// to the destination first, so a live stream never waits on buffering.
extern bool source_may_wait;

enum class IoFailure { none, read, write };

extern IoFailure io_failure;     // which of the two failed first, if any
extern int io_error;             // its errno, or 0 for a write that took nothing
extern std::uint64_t dest_bytes; // bytes the destination has accepted so far

inline bool io_failed() { return io_failure != IoFailure::none; }

// Reads from the source until `count` bytes have arrived or the source ends,
// so a pipe that delivers in pieces fills the buffer like a file. Returns the
// number of bytes read: less than `count` only at the end or on failure.
std::size_t read_source(std::uint8_t* to, std::size_t count);

// As read_source, but a source that can wait (a pipe, a terminal) is read no
// further than `count`: what comes after stays for the next reader should the
// run end before it needs it.
std::size_t read_source_no_further(std::uint8_t* to, std::size_t count);

// Writes all `count` bytes to the destination, in order. The bytes may wait
// in a buffer until it fills, until flush_dest, or until a read that may wait.
void write_dest(const std::uint8_t* from, std::size_t count);

// Writes out whatever write_dest still holds; the run calls it before it
// closes the destination.
void flush_dest();

// Forgets any buffered bytes and every failure, for a fresh run.
void reset_sample_io();
