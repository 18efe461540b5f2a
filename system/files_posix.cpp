#include "system/files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "system/links_posix.h"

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
    id.volume = 0;
    id.index = st.st_rdev;
  }
  return id;
}

int access_mode(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags == -1 ? O_RDWR : flags & O_ACCMODE;
}

constexpr int NOT_IN_TABLE = -2;

// Where the system keeps the process's own descriptors as names: each
// resolved to its real path once. Linux has them under /proc (/dev/fd is a
// link there), other systems under /dev/fd.
bool is_descriptor_table(const char* folder) {
  static char tables[3][PATH_MAX];
  static bool resolved = false;
  if (!resolved) {
    const char* const names[] = {"/proc/self/fd", "/proc/thread-self/fd", "/dev/fd"};
    for (int i = 0; i < 3; ++i) {
      if (realpath(names[i], tables[i]) == nullptr) tables[i][0] = '\0';
    }
    resolved = true;
  }
  static char real[PATH_MAX];
  if (realpath(folder, real) == nullptr) return false;
  for (const char* table : tables) {
    if (table[0] != '\0' && std::strcmp(real, table) == 0) return true;
  }
  return false;
}

// The descriptor a path names when its folder is the descriptor table and
// its last name a number as the system spells it (decimal, no sign, no
// leading zero, within int); -1 for a number the table cannot hold, else
// NOT_IN_TABLE.
int descriptor_in_table(const char* path) {
  static char folder[PATH_MAX];
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return NOT_IN_TABLE;
  const char* digits = slash + 1;
  if (*digits < '0' || *digits > '9') return NOT_IN_TABLE;
  const std::size_t folder_length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
  std::memcpy(folder, path, folder_length);
  folder[folder_length] = '\0';
  if (!is_descriptor_table(folder)) return NOT_IN_TABLE;
  if (digits[0] == '0' && digits[1] != '\0') return -1;
  int fd = 0;
  for (const char* d = digits; *d != '\0'; ++d) {
    if (*d < '0' || *d > '9') return -1;
    const int digit = *d - '0';
    if (fd > (INT_MAX - digit) / 10) return -1;
    fd = fd * 10 + digit;
  }
  return fd;
}

}  // namespace

int descriptor_named(const char* arg, int dash_fd) {
  if (std::strcmp(arg, "-") == 0) return dash_fd;
  // Static, as the command's stack stays small; a name too long for it
  // cannot name a descriptor.
  static char path[PATH_MAX];
  if (std::strlen(arg) >= sizeof path) return -1;
  std::strcpy(path, arg);
  // Each link of the last name is followed by hand: the descriptor's own
  // entry is a link to the object behind it, which must not be followed.
  const auto in_table = [](const char* name) {
    return descriptor_in_table(name) != NOT_IN_TABLE;
  };
  return walk_links(path, sizeof path, in_table) == 1 ? descriptor_in_table(path) : -1;
}

bool descriptor_is_open(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

int close_descriptor(int fd) { return close(fd); }

namespace {

// True when a call on fd failed only because it was interrupted, or because
// the descriptor is non-blocking and was not ready, after waiting until it
// is: the call is then made again.
bool try_again(int fd, short ready_for) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready{fd, ready_for, 0};
  return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

}  // namespace

std::ptrdiff_t read_descriptor(int fd, void* to, std::size_t count) {
  for (;;) {
    const ssize_t got = read(fd, to, count);
    if (got >= 0 || !try_again(fd, POLLIN)) return got;
  }
}

std::ptrdiff_t write_descriptor(int fd, const void* from, std::size_t count) {
  for (;;) {
    const ssize_t put = write(fd, from, count);
    if (put >= 0 || !try_again(fd, POLLOUT)) return put;
  }
}

bool fill_closed_descriptor(int fd) {
  // No null device (a bare chroot or container): the root folder, opened
  // for reading only, where every read and write fails at once and raises
  // no signal; else a pipe whose other end is closed.
  int filler = open("/dev/null", O_RDWR);
  if (filler < 0) filler = open("/", O_RDONLY | O_DIRECTORY);
  if (filler < 0) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    filler = fd == STDIN_FILENO ? ends[0] : ends[1];
    const int other = fd == STDIN_FILENO ? ends[1] : ends[0];
    if (other != fd) close(other);
  }
  if (filler != fd) {
    dup2(filler, fd);
    close(filler);
  }
  return true;
}

void use_binary_mode(int) {}

int copy_descriptor(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }

bool can_read(int fd) { return access_mode(fd) != O_WRONLY; }
bool can_write(int fd) { return access_mode(fd) != O_RDONLY; }

int open_for_reading(const char* path) { return open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY); }

int open_for_writing(const char* path) {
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
  if (stat(path, &st) != 0) return false;
  id = id_of(st);
  return true;
}

bool truncate_file(int fd) { return ftruncate(fd, 0) == 0; }

std::int64_t seek_file(int fd, std::int64_t offset, int whence) {
  return lseek(fd, static_cast<off_t>(offset), whence);
}

void write_to_standard_error(const char* bytes, std::size_t count) {
  // A reader that has gone would raise SIGPIPE: ignored meanwhile, so the
  // write fails instead and the message is dropped.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  for (std::size_t done = 0; done < count;) {
    const ssize_t put = write(STDERR_FILENO, bytes + done, count - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{STDERR_FILENO, POLLOUT, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) break;
    } else if (put == 0 || errno != EINTR) {
      break;  // nowhere left to tell
    }
  }
  sigaction(SIGPIPE, &previous, nullptr);
}

std::string system_error_text(int error) { return std::strerror(error); }

bool backslash_is_separator() { return false; }
