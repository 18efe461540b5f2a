// The checked, buffered reads and writes of the two sample ends.
//
// The core makes no system call: it reads and writes through the calls the
// front end gives it (SampleEnds), for the command the system layer's
// descriptors, for a page its memory. Reads and writes go through buffers of
// several blocks. A failed read, a failed or short write records what failed;
// from then on reads return nothing (the source is not read again) and writes
// do nothing, so the run drains quickly and the front end turns the record
// into its message and exit status.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What the front end gives for the two open ends. Each call moves what it can
// of `count` bytes (count > 0), waiting until it can move some: it returns
// how many, 0 at the end of the source (or for a write that took nothing),
// or -1 with `error` set to the system's error number.
struct SampleEnds {
  std::ptrdiff_t (*read_source)(std::uint8_t* to, std::size_t count, int& error);
  std::ptrdiff_t (*write_dest)(const std::uint8_t* from, std::size_t count, int& error);
  // Moves the destination back to its first byte; false with `error` set.
  bool (*rewind_dest)(int& error);
};

enum class IoFailure { none, read, write };

// One run's two ends, with their buffers and what has failed: part of an
// engine, so that every engine reads and writes its own.
class SampleIo {
 public:
  // The ends every later read and write goes to, until the next call.
  void use_sample_ends(const SampleEnds& ends);

  // True when a read of the source can wait for input (a pipe, a terminal, a
  // socket): before such a read, whatever processed output is buffered goes
  // to the destination first, so a live stream never waits on buffering.
  bool source_may_wait = false;

  IoFailure io_failure = IoFailure::none;  // which of the two failed first, if any
  int io_error = 0;            // its error number, or 0 for a write that took nothing
  std::uint64_t dest_bytes = 0;  // bytes the destination has accepted so far

  bool io_failed() const { return io_failure != IoFailure::none; }

  // Reads from the source until `count` bytes have arrived or the source
  // ends, so a pipe that delivers in pieces fills the buffer like a file.
  // Returns the number of bytes read: less than `count` only at the end or on
  // failure. Once the source has ended (a read gave 0 bytes) it is not read
  // again, so a terminal's one end of file is the end.
  std::size_t read_source(std::uint8_t* to, std::size_t count);

  // As read_source, but a source that can wait (a pipe, a terminal) is read
  // no further than `count`: what comes after stays for the next reader
  // should the run end before it needs it.
  std::size_t read_source_no_further(std::uint8_t* to, std::size_t count);

  // The next `count` bytes of the source where they already lie whole in the
  // read buffer, read as read_source would read them: after one read of the
  // source if the buffer was empty. nullptr, with nothing taken, where they
  // do not (the source gave fewer, or they run past the buffer's end): the
  // caller then reads them with read_source, which takes up exactly where
  // this left. The bytes stay valid until the next read.
  const std::uint8_t* read_source_in_place(std::size_t count);

  // Writes all `count` bytes to the destination, in order. The bytes may
  // wait in a buffer until it fills, until flush_dest, or until a read that
  // may wait.
  void write_dest(const std::uint8_t* from, std::size_t count);

  // Room for the next `count` bytes of the destination in the write buffer,
  // so they can be made there rather than copied in: dest_filled(count) then
  // writes them as write_dest would. nullptr where the buffer has less room
  // left (write_dest fills it and goes on in the next one, so every write of
  // the destination stays a whole buffer) and after a failure, when
  // write_dest would write nothing.
  std::uint8_t* dest_space(std::size_t count);
  void dest_filled(std::size_t count);

  // Writes out whatever write_dest still holds; the run calls it before it
  // closes the destination.
  void flush_dest();

  // Writes out what is held, then moves the destination back to its first
  // byte. False when it cannot be moved, with `error` set to why (0 after a
  // failed write, which stays in io_failure).
  bool rewind_dest(int& error);

  // Records a write failure with `error` (unless something failed already),
  // for a destination that must take no more: nothing further is written and
  // the source is not read again.
  void fail_writes(int error);

  // Forgets any buffered bytes and every failure, for a fresh run.
  void reset_sample_io();

 private:
  // Both files move through buffers of sixteen blocks, so the front end is
  // asked once per sixteen blocks rather than once per block.
  static constexpr std::size_t IO_BUFFER_BYTES = 16 * 4096;

  void record_failure(IoFailure what, int error);
  bool refill(std::size_t most);
  void write_all(const std::uint8_t* from, std::size_t count);
  std::size_t read_into(std::uint8_t* to, std::size_t count, bool no_further);

  SampleEnds ends_{};
  // The buffers are left as they are when the engine is made: only bytes
  // written into them are ever read, and a run's first pages are not touched
  // before it needs them (start-up is most of a short run).
  std::array<std::uint8_t, IO_BUFFER_BYTES> read_buffer_;
  std::size_t read_start_ = 0;  // the unread bytes are read_buffer_[read_start_, read_end_)
  std::size_t read_end_ = 0;
  std::array<std::uint8_t, IO_BUFFER_BYTES> write_buffer_;
  std::size_t write_fill_ = 0;
  // An end of the source is its end: a terminal gives one for each Ctrl-D
  // and then reads on, so it is never asked again.
  bool source_ended_ = false;
};
