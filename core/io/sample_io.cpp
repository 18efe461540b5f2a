/*
 * Moves bytes between the callers and the two ends through one read buffer and one write buffer.
 * Reads use up the unread bytes first and call refill only when none are left; writes collect
 * until their buffer is full and then go out through write_all. The two sides meet in refill,
 * which flushes output before a read that may wait. The first recorded failure stops both sides
 * until reset_sample_io clears it.
 */
#include "core/io/sample_io.h"

#include <algorithm>
#include <cstring>

void SampleIo::record_failure(IoFailure what, int error) {
  io_failure = what;
  io_error = error;
}

// One read of whatever the source has, up to `most` bytes; false at the end
// of the source or on failure.
bool SampleIo::refill(std::size_t most) {
  if (source_ended_) return false;
  if (source_may_wait) {
    flush_dest();
    // The flush can fail: reading on could then replace the write failure recorded first.
    if (io_failed()) return false;
  }
  int error = 0;
  const std::ptrdiff_t got = ends_.read_source(read_buffer_.data(), most, error);
  if (got > 0) {
    read_start_ = 0;
    read_end_ = static_cast<std::size_t>(got);
    return true;
  }
  if (got < 0) record_failure(IoFailure::read, error);
  if (got == 0) source_ended_ = true;
  return false;
}

void SampleIo::write_all(const std::uint8_t* from, std::size_t count) {
  std::size_t done = 0;
  while (done < count && !io_failed()) {
    int error = 0;
    const std::ptrdiff_t put = ends_.write_dest(from + done, count - done, error);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      dest_bytes += static_cast<std::uint64_t>(put);
    } else {
      // A write that takes nothing counts as a failure, since retrying it could loop forever.
      record_failure(IoFailure::write, put == 0 ? 0 : error);
    }
  }
}

// Reads as read_source does; `no_further` keeps a source that can wait from
// being read past `count`.
std::size_t SampleIo::read_into(std::uint8_t* to, std::size_t count, bool no_further) {
  std::size_t done = 0;
  while (done < count && !io_failed()) {
    const std::size_t most = no_further && source_may_wait ? count - done : read_buffer_.size();
    if (read_start_ == read_end_ && !refill(most)) break;
    const std::size_t take = std::min(count - done, read_end_ - read_start_);
    std::memcpy(to + done, read_buffer_.data() + read_start_, take);
    read_start_ += take;
    done += take;
  }
  return done;
}

void SampleIo::use_sample_ends(const SampleEnds& given) { ends_ = given; }

std::size_t SampleIo::read_source(std::uint8_t* to, std::size_t count) {
  return read_into(to, count, false);
}

std::size_t SampleIo::read_source_no_further(std::uint8_t* to, std::size_t count) {
  return read_into(to, count, true);
}

const std::uint8_t* SampleIo::read_source_in_place(std::size_t count) {
  if (io_failed()) return nullptr;
  if (read_start_ == read_end_ && !refill(read_buffer_.size())) return nullptr;
  if (read_end_ - read_start_ < count) return nullptr;
  const std::uint8_t* at = read_buffer_.data() + read_start_;
  read_start_ += count;
  return at;
}

std::uint8_t* SampleIo::dest_space(std::size_t count) {
  if (io_failed() || write_buffer_.size() - write_fill_ < count) return nullptr;
  return write_buffer_.data() + write_fill_;
}

void SampleIo::dest_filled(std::size_t count) {
  write_fill_ += count;
  if (write_fill_ == write_buffer_.size()) flush_dest();
}

void SampleIo::write_dest(const std::uint8_t* from, std::size_t count) {
  while (count > 0 && !io_failed()) {
    const std::size_t take = std::min(count, write_buffer_.size() - write_fill_);
    std::memcpy(write_buffer_.data() + write_fill_, from, take);
    write_fill_ += take;
    from += take;
    count -= take;
    // Flushing as soon as the buffer is full leaves room for the next pass, so take is never 0.
    // With 65000 bytes held and 1000 given, 536 fill the buffer and go out, and 464 start the next
    // one.
    if (write_fill_ == write_buffer_.size()) flush_dest();
  }
}

void SampleIo::flush_dest() {
  write_all(write_buffer_.data(), write_fill_);
  // The buffer is emptied after a failed write too: the bytes not accepted are dropped, and
  // dest_bytes leaves them out.
  write_fill_ = 0;
}

bool SampleIo::rewind_dest(int& error) {
  error = 0;
  flush_dest();
  return !io_failed() && ends_.rewind_dest(error);
}

void SampleIo::fail_writes(int error) {
  if (!io_failed()) record_failure(IoFailure::write, error);
}

// The ends stay as given, but source_may_wait goes back to false, so a caller sets it after this
// call.
void SampleIo::reset_sample_io() {
  read_start_ = 0;
  read_end_ = 0;
  write_fill_ = 0;
  source_ended_ = false;
  source_may_wait = false;
  io_failure = IoFailure::none;
  io_error = 0;
  dest_bytes = 0;
}
