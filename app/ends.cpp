/*
 * Works out which object each end of the run is, whether named by path or by descriptor, and gives
 * the core its read, write and rewind functions. take_arguments must come first: it fills
 * source_end and dest_end, which tell a passed descriptor from a path. Objects are compared by
 * ObjectId and not by name, so two names for one file are still caught.
 */
#include "app/ends.h"

#include <cerrno>
#include <cstdio>

#include "app/diagnostics.h"
#include "system/standard_streams.h"

int source_fd = -1;
int dest_fd = -1;
NamedEnd source_end;
NamedEnd dest_end;
ObjectId source_id;

namespace {

constexpr int STDIN = 0;
constexpr int STDOUT = 1;
constexpr int STDERR = 2;

NamedEnd end_named(const char* arg, int dash_fd) {
  NamedEnd end;
  end.fd = descriptor_named(arg, dash_fd);
  // Being open now is not enough: a number closed at the start may since have been given to
  // something else.
  end.passed_open = end.fd >= 0 && !was_closed_at_start(end.fd) && descriptor_is_open(end.fd);
  return end;
}

std::ptrdiff_t read_source_fd(std::uint8_t* to, std::size_t count, int& error) {
  const std::ptrdiff_t got = read_descriptor(source_fd, to, count);
  // errno is copied at once, before another call can change it; on success error is left as it
  // was.
  if (got < 0) error = errno;
  return got;
}

std::ptrdiff_t write_dest_fd(const std::uint8_t* from, std::size_t count, int& error) {
  const std::ptrdiff_t put = write_descriptor(dest_fd, from, count);
  if (put < 0) error = errno;
  return put;
}

bool rewind_dest_fd(int& error) {
  if (seek_file(dest_fd, 0, SEEK_SET) == 0) return true;
  error = errno;
  return false;
}

// Whether standard error writes into the destination (one file, pipe,
// socket or block device by any name or descriptor), so that a message would
// become part of the output. A character device (a terminal, the null
// device) keeps them apart.
bool standard_error_is(const ObjectId& dest) {
  using Kind = ObjectId::Kind;
  ObjectId errors;
  return !was_closed_at_start(STDERR) && identify_open(STDERR, errors) && errors.known &&
         dest.known && dest.kind != Kind::char_device && dest.kind == errors.kind &&
         dest.volume == errors.volume && dest.index == errors.index;
}

}  // namespace

bool take_arguments(const char* source_arg, const char* dest_arg) {
  source_end = end_named(source_arg, STDIN);
  dest_end = end_named(dest_arg, STDOUT);
  ObjectId source;
  ObjectId dest;
  const bool dest_known = look_up(dest_arg, dest_end, dest);
  // Decided before the comparison below, so that even its refusal cannot land in the destination.
  if (dest_known && standard_error_is(dest)) drop_messages();
  if (look_up(source_arg, source_end, source) && dest_known && must_differ(source, dest)) {
    return refuse_source(source_arg, dest_arg);
  }
  return true;
}

bool must_differ(const ObjectId& a, const ObjectId& b) {
  using Kind = ObjectId::Kind;
  // Testing a alone is enough, as the kinds must also be equal.
  const bool shared_data =
      a.kind == Kind::file || a.kind == Kind::block_device || a.kind == Kind::pipe;
  return shared_data && a.known && b.known && a.kind == b.kind && a.volume == b.volume &&
         a.index == b.index;
}

bool look_up(const char* arg, const NamedEnd& end, ObjectId& id) {
  if (end.fd < 0) return identify_path(arg, id);
  // A passed number that was closed gives false here; passed_descriptor is what reports it.
  return end.passed_open && identify_open(end.fd, id);
}

int passed_descriptor(const NamedEnd& end, const char* arg, bool for_reading) {
  const auto refuse = [&](const std::string& why) {
    if (for_reading) return report_about_source("cannot use source", arg, why);
    return report_about("cannot use destination", arg, why);
  };
  if (!end.passed_open) {
    refuse("descriptor " + std::to_string(end.fd) + " is closed");
    return -1;
  }
  int copy = copy_descriptor(end.fd);
  if (copy < 0) {
    refuse(error_text(errno));
    return -1;
  }
  // The access check runs on the copy, so a refusal closes only that and the caller's descriptor
  // stays open.
  if (for_reading ? !can_read(copy) : !can_write(copy)) {
    fail_closing(copy, refuse(for_reading ? "not open for reading" : "not open for writing"));
    return -1;
  }
  return copy;
}

// Taking the report's result as an argument makes the report run before the close, while errno
// still holds the failure. The -1 keeps a later close from hitting a reused number.
bool fail_closing(int& fd, bool reported) {
  close_descriptor(fd);
  fd = -1;
  static_cast<void>(reported);
  return false;
}

bool refuse_source(const char* source_arg, const char* dest_arg) {
  report("destination " + quoted(dest_arg) + " is the source " + source_named(source_arg) +
         "; nothing written");
  return false;
}

// These functions look up source_fd and dest_fd at each call, so the result may be built before
// either end is open.
SampleEnds descriptor_ends() { return {read_source_fd, write_dest_fd, rewind_dest_fd}; }
