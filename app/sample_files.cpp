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

// What each argument names, found before anything is opened: the
// descriptor (-1 for a path) and whether the caller passed it open.
struct End {
  int fd = -1;
  bool passed_open = false;
};
End source_end;
End dest_end;

// What the source is, taken once it is open.
ObjectId source_id;

// Whether the destination replaces a file (see open_destination_path).
bool replacing = false;

// The ends must differ where writing one could change or block what the
// other reads: the same file, block device, FIFO or pipe. A socket or a
// character device reads and writes apart, so it may be both. An object the
// system cannot identify (a Windows pipe or console) is never taken for
// another.
bool must_differ(const ObjectId& a, const ObjectId& b) {
  using Kind = ObjectId::Kind;
  const bool shared_data =
      a.kind == Kind::file || a.kind == Kind::block_device || a.kind == Kind::pipe;
  return shared_data && a.known && b.known && a.kind == b.kind && a.volume == b.volume &&
         a.index == b.index;
}

// Reading can wait for input: anything but a file or a disk.
bool may_wait(const ObjectId& id) {
  return id.kind != ObjectId::Kind::file && id.kind != ObjectId::Kind::block_device;
}

End end_named(const char* arg, int dash_fd) {
  End end;
  end.fd = descriptor_named(arg, dash_fd);
  end.passed_open = end.fd >= 0 && !was_closed_at_start(end.fd) && descriptor_is_open(end.fd);
  return end;
}

// What an argument names, without opening it: the object a path names
// (through any link), or a passed descriptor's. False when it cannot be told.
bool look_up(const char* arg, const End& end, ObjectId& id) {
  if (end.fd < 0) return identify_path(arg, id);
  return end.passed_open && identify_open(end.fd, id);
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
int passed_descriptor(const End& end, const char* arg, bool for_reading) {
  const std::string what = for_reading ? "cannot use source" : "cannot use destination";
  if (!end.passed_open) {
    fail(what, arg, "descriptor " + std::to_string(end.fd) + " is closed");
    return -1;
  }
  const int copy = copy_descriptor(end.fd);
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

// A path written in place: checked again on what was opened, as the path
// may have changed meanwhile, and a regular file emptied.
bool check_in_place(const char* source_arg, const char* dest_arg) {
  ObjectId dest;
  if (!identify_open(dest_fd, dest)) {
    return fail_closing(dest_fd, "cannot use destination", dest_arg, error_text(errno));
  }
  if (must_differ(dest, source_id)) {
    close(dest_fd);
    dest_fd = -1;
    return refuse_source(source_arg, dest_arg);
  }
  if (dest_end.fd < 0 && dest.kind == ObjectId::Kind::file && !truncate_file(dest_fd)) {
    return fail_closing(dest_fd, "cannot truncate destination", dest_arg, error_text(errno));
  }
  return true;
}

}  // namespace

bool take_arguments(const char* source_arg, const char* dest_arg) {
  source_end = end_named(source_arg, STDIN);
  dest_end = end_named(dest_arg, STDOUT);
  replacing = false;
  ObjectId source;
  ObjectId dest;
  if (look_up(source_arg, source_end, source) && look_up(dest_arg, dest_end, dest) &&
      must_differ(source, dest)) {
    return refuse_source(source_arg, dest_arg);
  }
  return true;
}

bool destination_is_passed() { return dest_end.fd >= 0; }

bool open_source(const char* arg) {
  if (source_end.fd >= 0) {
    source_fd = passed_descriptor(source_end, arg, true);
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
  if (look_up(dest_arg, dest_end, dest) && must_differ(dest, source_id)) {
    return refuse_source(source_arg, dest_arg);
  }
  if (dest_end.fd >= 0) {
    dest_fd = passed_descriptor(dest_end, dest_arg, false);
    if (dest_fd < 0) return false;
  } else {
    dest_fd = open_destination_path(dest_arg, replacing);
    if (dest_fd < 0 && held_as_source(dest_arg)) return refuse_source(source_arg, dest_arg);
    if (dest_fd < 0) return fail("cannot open destination", dest_arg, error_text(errno));
    if (replacing) return true;  // a new file, which cannot be the source
  }
  return check_in_place(source_arg, dest_arg);
}

bool finish_destination(const char* dest_arg, bool written) {
  const bool closed = close(dest_fd) == 0;
  const int error = errno;
  dest_fd = -1;
  if (!written || !closed) {
    if (replacing) discard_new_destination();
    replacing = false;
    // After a failed read or write, that failure is the one told.
    if (written) fail("cannot close destination", dest_arg, error_text(error));
    return closed;
  }
  if (!replacing) return true;
  replacing = false;
  return replace_destination() || fail("cannot replace destination", dest_arg, error_text(errno));
}
