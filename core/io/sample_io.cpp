#include "core/io/sample_io.h"

#include <algorithm>
#include <array>
#include <cstring>

bool source_may_wait = false;
IoFailure io_failure = IoFailure::none;
int io_error = 0;
std::uint64_t dest_bytes = 0;

namespace {

SampleEnds ends{};

// Both files move through buffers of sixteen blocks, so the front end is
// asked once per sixteen blocks rather than once per block. The stages never
// see these buffers: they work on xfer_buf only.
constexpr std::size_t IO_BUFFER_BYTES = 16 * 4096;

std::array<std::uint8_t, IO_BUFFER_BYTES> read_buffer{};
std::size_t read_start = 0;  // the unread bytes are read_buffer[read_start, read_end)
std::size_t read_end = 0;

std::array<std::uint8_t, IO_BUFFER_BYTES> write_buffer{};
std::size_t write_fill = 0;

// An end of the source is its end: a terminal gives one for each Ctrl-D and
// then reads on, so it is never asked again.
bool source_ended = false;

void record_failure(IoFailure what, int error) {
  io_failure = what;
  io_error = error;
}

// One read of whatever the source has, up to `most` bytes; false at the end
// of the source or on failure.
bool refill(std::size_t most) {
  if (source_ended) return false;
  if (source_may_wait) {
    flush_dest();
    if (io_failed()) return false;
  }
  int error = 0;
  const std::ptrdiff_t got = ends.read_source(read_buffer.data(), most, error);
  if (got > 0) {
    read_start = 0;
    read_end = static_cast<std::size_t>(got);
    return true;
  }
  if (got < 0) record_failure(IoFailure::read, error);
  if (got == 0) source_ended = true;
  return false;
}

void write_all(const std::uint8_t* from, std::size_t count) {
  std::size_t done = 0;
  while (done < count && !io_failed()) {
    int error = 0;
    const std::ptrdiff_t put = ends.write_dest(from + done, count - done, error);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      dest_bytes += static_cast<std::uint64_t>(put);
    } else {
      record_failure(IoFailure::write, put == 0 ? 0 : error);
    }
  }
}

// Reads as read_source does; `no_further` keeps a source that can wait from
// being read past `count`.
std::size_t read_into(std::uint8_t* to, std::size_t count, bool no_further) {
  std::size_t done = 0;
  while (done < count && !io_failed()) {
    const std::size_t most = no_further && source_may_wait ? count - done : read_buffer.size();
    if (read_start == read_end && !refill(most)) break;
    const std::size_t take = std::min(count - done, read_end - read_start);
    std::memcpy(to + done, read_buffer.data() + read_start, take);
    read_start += take;
    done += take;
  }
  return done;
}

}  // namespace

void use_sample_ends(const SampleEnds& given) { ends = given; }

std::size_t read_source(std::uint8_t* to, std::size_t count) {
  return read_into(to, count, false);
}

std::size_t read_source_no_further(std::uint8_t* to, std::size_t count) {
  return read_into(to, count, true);
}

const std::uint8_t* read_source_in_place(std::size_t count) {
  if (io_failed()) return nullptr;
  if (read_start == read_end && !refill(read_buffer.size())) return nullptr;
  if (read_end - read_start < count) return nullptr;
  const std::uint8_t* at = read_buffer.data() + read_start;
  read_start += count;
  return at;
}

std::uint8_t* dest_space(std::size_t count) {
  if (io_failed() || write_buffer.size() - write_fill < count) return nullptr;
  return write_buffer.data() + write_fill;
}

void dest_filled(std::size_t count) {
  write_fill += count;
  if (write_fill == write_buffer.size()) flush_dest();
}

void write_dest(const std::uint8_t* from, std::size_t count) {
  while (count > 0 && !io_failed()) {
    const std::size_t take = std::min(count, write_buffer.size() - write_fill);
    std::memcpy(write_buffer.data() + write_fill, from, take);
    write_fill += take;
    from += take;
    count -= take;
    if (write_fill == write_buffer.size()) flush_dest();
  }
}

void flush_dest() {
  write_all(write_buffer.data(), write_fill);
  write_fill = 0;
}

bool rewind_dest(int& error) {
  error = 0;
  flush_dest();
  return !io_failed() && ends.rewind_dest(error);
}

void fail_writes(int error) {
  if (!io_failed()) record_failure(IoFailure::write, error);
}

void reset_sample_io() {
  read_start = 0;
  read_end = 0;
  write_fill = 0;
  source_ended = false;
  source_may_wait = false;
  io_failure = IoFailure::none;
  io_error = 0;
  dest_bytes = 0;
}
