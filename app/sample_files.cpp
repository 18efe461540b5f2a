#include "app/sample_files.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/diagnostics.h"
#include "app/os_files.h"
#include "app/standard_streams.h"
#include "dsp/sample_io.h"

namespace {

constexpr int STDIN = 0;
constexpr int STDOUT = 1;

// What the source is, taken once it is open.
ObjectId source_id;

// The same file, FIFO, pipe or socket, or devices with the same number (two
// nodes can name one device). An object the system cannot identify (a
// Windows pipe or console) is never taken for another.
bool same_object(const ObjectId& a, const ObjectId& b) {
  return a.known && b.known && a.kind == b.kind && a.volume == b.volume && a.index == b.index;
}

// Reading can wait for input: anything but a file or a disk.
bool may_wait(const ObjectId& id) {
  return id.kind != ObjectId::Kind::file && id.kind != ObjectId::Kind::block_device;
}

// What an argument names, without opening it: the object a path names
// (through any link), or a passed descriptor's. False when it cannot be told.
bool look_up(const char* arg, int dash_fd, ObjectId& id) {
  const int fd = descriptor_named(arg, dash_fd);
  if (fd < 0) return identify_path(arg, id);
  return !was_closed_at_start(fd) && identify_open(fd, id);
}

bool fail(const std::string& what, const char* arg, const std::string& why) {
  report(what + " " + quoted(arg) + ": " + why);
  return false;
}

bool fail_closing(int& fd, const std::string& what, const char* arg, const std::string& why) {
  close(fd);
  fd = -1;
  return fail(what, arg, why);
}

// A file the system will not open for writing because it is held open for
// reading only, as the source is: the source under another name when its
// index is the source's. The volume is not compared, since one volume can
// show another serial number through each drive letter.
bool held_as_source(const char* dest_arg) {
  const int why = errno;
  ObjectId dest;
  const bool held = why == EBUSY && identify_path(dest_arg, dest) && source_id.known &&
                    dest.known && dest.kind == source_id.kind && dest.index == source_id.index;
  errno = why;
  return held;
}

bool refuse_source(const char* source_arg, const char* dest_arg) {
  report("destination " + quoted(dest_arg) + " is the source " + quoted(source_arg) +
         "; nothing written");
  return false;
}

// A copy of a passed descriptor above the standard ones, checked for the
// access the command needs. -1 after reporting why not.
int passed_descriptor(int fd, const char* arg, bool for_reading) {
  const std::string what = for_reading ? "cannot use source" : "cannot use destination";
  if (was_closed_at_start(fd)) {
    fail(what, arg, "descriptor " + std::to_string(fd) + " is closed");
    return -1;
  }
  const int copy = copy_descriptor(fd);
  if (copy < 0) {
    fail(what, arg, error_text(errno));
    return -1;
  }
  if (for_reading ? !can_read(copy) : !can_write(copy)) {
    close(copy);
    fail(what, arg, for_reading ? "not open for reading" : "not open for writing");
    return -1;
  }
  return copy;
}

}  // namespace

bool names_differ(const char* source_arg, const char* dest_arg) {
  ObjectId source;
  ObjectId dest;
  if (look_up(source_arg, STDIN, source) && look_up(dest_arg, STDOUT, dest) &&
      same_object(source, dest)) {
    return refuse_source(source_arg, dest_arg);
  }
  return true;
}

bool open_source(const char* arg) {
  const int passed = descriptor_named(arg, STDIN);
  if (passed >= 0) {
    source_fd = passed_descriptor(passed, arg, true);
    if (source_fd < 0) return false;
  } else {
    source_fd = open_for_reading(arg);
    if (source_fd < 0) return fail("cannot open source", arg, error_text(errno));
  }
  if (!identify_open(source_fd, source_id)) {
    return fail_closing(source_fd, "cannot read source", arg, error_text(errno));
  }
  if (source_id.kind == ObjectId::Kind::folder) {
    return fail_closing(source_fd, "cannot open source", arg, error_text(EISDIR));
  }
  source_may_wait = may_wait(source_id);
  return true;
}

bool open_destination(const char* source_arg, const char* dest_arg) {
  ObjectId dest;
  // Found before the open: opening a FIFO for writing waits for a reader.
  if (look_up(dest_arg, STDOUT, dest) && same_object(dest, source_id)) {
    return refuse_source(source_arg, dest_arg);
  }
  const int passed = descriptor_named(dest_arg, STDOUT);
  if (passed >= 0) {
    dest_fd = passed_descriptor(passed, dest_arg, false);
    if (dest_fd < 0) return false;
  } else {
    dest_fd = open_for_writing(dest_arg);
    if (dest_fd < 0 && held_as_source(dest_arg)) return refuse_source(source_arg, dest_arg);
    if (dest_fd < 0) return fail("cannot open destination", dest_arg, error_text(errno));
  }
  // Checked again on what was opened, as the path may have changed meanwhile.
  if (!identify_open(dest_fd, dest)) {
    return fail_closing(dest_fd, "cannot use destination", dest_arg, error_text(errno));
  }
  if (same_object(dest, source_id)) {
    close(dest_fd);
    dest_fd = -1;
    return refuse_source(source_arg, dest_arg);
  }
  if (passed < 0 && dest.kind == ObjectId::Kind::file && !truncate_file(dest_fd)) {
    return fail_closing(dest_fd, "cannot truncate destination", dest_arg, error_text(errno));
  }
  return true;
}
