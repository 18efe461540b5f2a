#include "app/sample_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/diagnostics.h"
#include "app/standard_streams.h"
#include "dsp/sample_io.h"

namespace {

// What the source is, taken once it is open.
struct stat source_stat {};

// Two open objects are one when they are the same file, FIFO, pipe or socket,
// or devices with the same number (two nodes can name one device).
bool same_object(const struct stat& a, const struct stat& b) {
  if ((a.st_mode & S_IFMT) != (b.st_mode & S_IFMT)) return false;
  if (S_ISCHR(a.st_mode) || S_ISBLK(a.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What an argument names, without opening it: stat of a path (through any
// link), fstat of a passed descriptor. False when it cannot be told.
bool look_up(const char* arg, int dash_fd, struct stat& st) {
  const int fd = descriptor_named(arg, dash_fd);
  if (fd < 0) return stat(arg, &st) == 0;
  return !was_closed_at_start(fd) && fstat(fd, &st) == 0;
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

bool refuse_source(const char* source_arg, const char* dest_arg) {
  report("destination " + quoted(dest_arg) + " is the source " + quoted(source_arg) +
         "; nothing written");
  return false;
}

// A copy of a passed descriptor above the standard ones, checked for the
// access the command needs. -1 after reporting why not.
int passed_descriptor(int fd, const char* arg, const char* role, int needs_access) {
  const std::string what = std::string("cannot use ") + role;
  if (was_closed_at_start(fd)) {
    fail(what, arg, "descriptor " + std::to_string(fd) + " is closed");
    return -1;
  }
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) {
    fail(what, arg, error_text(errno));
    return -1;
  }
  const int flags = fcntl(copy, F_GETFL);
  const int access = flags & O_ACCMODE;
  if (flags == -1 || (access != O_RDWR && access != needs_access)) {
    close(copy);
    fail(what, arg,
         needs_access == O_RDONLY ? "not open for reading" : "not open for writing");
    return -1;
  }
  return copy;
}

}  // namespace

bool names_differ(const char* source_arg, const char* dest_arg) {
  struct stat source {};
  struct stat dest {};
  if (look_up(source_arg, STDIN_FILENO, source) && look_up(dest_arg, STDOUT_FILENO, dest) &&
      same_object(source, dest)) {
    return refuse_source(source_arg, dest_arg);
  }
  return true;
}

bool open_source(const char* arg) {
  const int passed = descriptor_named(arg, STDIN_FILENO);
  if (passed >= 0) {
    source_fd = passed_descriptor(passed, arg, "source", O_RDONLY);
    if (source_fd < 0) return false;
  } else {
    source_fd = open(arg, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (source_fd < 0) return fail("cannot open source", arg, error_text(errno));
  }
  if (fstat(source_fd, &source_stat) != 0) {
    return fail_closing(source_fd, "cannot read source", arg, error_text(errno));
  }
  if (S_ISDIR(source_stat.st_mode)) {
    return fail_closing(source_fd, "cannot read source", arg, error_text(EISDIR));
  }
  // Anything but a file or a disk can keep the command waiting for input.
  source_may_wait = !S_ISREG(source_stat.st_mode) && !S_ISBLK(source_stat.st_mode);
  return true;
}

bool open_destination(const char* source_arg, const char* dest_arg) {
  struct stat st {};
  // Found before the open: opening a FIFO for writing waits for a reader.
  if (look_up(dest_arg, STDOUT_FILENO, st) && same_object(st, source_stat)) {
    return refuse_source(source_arg, dest_arg);
  }
  const int passed = descriptor_named(dest_arg, STDOUT_FILENO);
  if (passed >= 0) {
    dest_fd = passed_descriptor(passed, dest_arg, "destination", O_WRONLY);
    if (dest_fd < 0) return false;
  } else {
    dest_fd = open(dest_arg, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (dest_fd < 0) return fail("cannot open destination", dest_arg, error_text(errno));
  }
  // Checked again on what was opened, as the path may have changed meanwhile.
  if (fstat(dest_fd, &st) != 0) {
    return fail_closing(dest_fd, "cannot use destination", dest_arg, error_text(errno));
  }
  if (same_object(st, source_stat)) {
    close(dest_fd);
    dest_fd = -1;
    return refuse_source(source_arg, dest_arg);
  }
  if (passed < 0 && S_ISREG(st.st_mode) && ftruncate(dest_fd, 0) != 0) {
    return fail_closing(dest_fd, "cannot truncate destination", dest_arg, error_text(errno));
  }
  return true;
}
