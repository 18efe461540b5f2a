/*
 * Answers the questions of os_files.h with POSIX calls. Both identify functions pass a stat result
 * through id_of, so an open descriptor and a path yield ids that can be compared field by field.
 * When an open, copy, identify or truncate call fails, errno stays as the system set it.
 */
#include "app/os_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

ObjectId id_of(const struct stat& st) {
  using Kind = ObjectId::Kind;
  ObjectId id;
  id.known = true;
  id.volume = st.st_dev;
  id.index = st.st_ino;
  if (S_ISREG(st.st_mode)) {
    id.kind = Kind::file;
  } else if (S_ISDIR(st.st_mode)) {
    id.kind = Kind::folder;
  } else if (S_ISFIFO(st.st_mode)) {
    id.kind = Kind::pipe;
  } else if (S_ISSOCK(st.st_mode)) {
    id.kind = Kind::socket;
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    id.kind = S_ISCHR(st.st_mode) ? Kind::char_device : Kind::block_device;
    // A device is known by its number, not by its node, so two nodes for one disk compare equal.
    id.volume = 0;
    id.index = st.st_rdev;
  }
  return id;
}

// An fcntl failure counts as O_RDWR, so can_read and can_write both say yes.
int access_mode(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags == -1 ? O_RDWR : flags & O_ACCMODE;
}

}  // namespace

int descriptor_named(const char* arg, int dash_fd) {
  if (std::strcmp(arg, "-") == 0) return dash_fd;
  if (std::strcmp(arg, "/dev/stdin") == 0) return STDIN_FILENO;
  if (std::strcmp(arg, "/dev/stdout") == 0) return STDOUT_FILENO;
  if (std::strcmp(arg, "/dev/stderr") == 0) return STDERR_FILENO;
  const char prefix[] = "/dev/fd/";
  if (std::strncmp(arg, prefix, sizeof prefix - 1) != 0) return -1;
  const char* digits = arg + sizeof prefix - 1;
  // As the system spells them: decimal, no sign, no leading zero.
  if (*digits == '\0' || (digits[0] == '0' && digits[1] != '\0')) return -1;
  long fd = 0;
  for (const char* d = digits; *d != '\0'; ++d) {
    if (*d < '0' || *d > '9') return -1;
    fd = fd * 10 + (*d - '0');
    if (fd > INT_MAX) return -1;
  }
  return static_cast<int>(fd);
}

bool descriptor_is_open(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

void open_null_on(int fd) {
  const int null_fd = open("/dev/null", O_RDWR);
  // open takes the lowest free number, which may already be fd; closing it then would undo the
  // work.
  if (null_fd >= 0 && null_fd != fd) {
    dup2(null_fd, fd);
    close(null_fd);
  }
}

void use_binary_mode(int) {}

int copy_descriptor(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }

bool can_read(int fd) { return access_mode(fd) != O_WRONLY; }
bool can_write(int fd) { return access_mode(fd) != O_RDONLY; }

int open_for_reading(const char* path) { return open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY); }

int open_for_writing(const char* path) {
  // Without O_TRUNC the old contents survive until the caller has checked that this is not the
  // source.
  return open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
}

bool identify_open(int fd, ObjectId& id) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  id = id_of(st);
  return true;
}

bool identify_path(const char* path, ObjectId& id) {
  struct stat st {};
  // stat follows symbolic links, so a link and its target get the same id.
  if (stat(path, &st) != 0) return false;
  id = id_of(st);
  return true;
}

bool truncate_file(int fd) { return ftruncate(fd, 0) == 0; }
