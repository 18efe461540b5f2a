// Replacing a destination file: the output goes into a new file beside it,
// renamed over it once complete, so that a failed or stopped run leaves the
// old file exactly as it was and no stray file behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "system/files.h"
#include "system/links_posix.h"
#include "system/new_file_name.h"

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};
constexpr int STOP_SIGNAL_COUNT = sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0];

// The file the destination names, through its links, and the new file
// beside it. Static: the stop handler reads the new file's name.
char target_path[PATH_MAX];
char new_path[PATH_MAX + NEW_NAME_KEPT + NEW_NAME_EXTRA + 1];
volatile sig_atomic_t new_file_exists = 0;
struct sigaction callers_actions[STOP_SIGNAL_COUNT];
bool handlers_installed = false;

// Removes the new file, puts back what the caller had for the signal and
// raises it again: it then ends the process as it would have (128 + the
// signal's number, for a shell). Only async-signal-safe calls.
void on_stop_signal(int signal_number) {
  const int saved = errno;
  if (new_file_exists) {
    unlink(new_path);
    new_file_exists = 0;
  }
  for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
    if (STOP_SIGNALS[i] == signal_number) sigaction(signal_number, &callers_actions[i], nullptr);
  }
  raise(signal_number);  // taken when this handler returns
  errno = saved;
}

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : STOP_SIGNALS) sigaddset(&set, s);
  return set;
}

// A signal the caller ignores stays ignored: nohup and the like rely on it.
void install_handlers() {
  struct sigaction ours {};
  ours.sa_handler = on_stop_signal;
  ours.sa_mask = stop_signal_set();
  for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
    sigaction(STOP_SIGNALS[i], nullptr, &callers_actions[i]);
    if (callers_actions[i].sa_handler != SIG_IGN) sigaction(STOP_SIGNALS[i], &ours, nullptr);
  }
  handlers_installed = true;
}

void restore_handlers() {
  if (!handlers_installed) return;
  for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
    sigaction(STOP_SIGNALS[i], &callers_actions[i], nullptr);
  }
  handlers_installed = false;
}

// Holds the stop signals back while a new file comes or goes, so that its
// name and new_file_exists always agree when a handler runs.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    const sigset_t set = stop_signal_set();
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Follows the links of the last name of `path` into target_path, so that a
// link stays a link and the file it names is replaced. False with errno set.
bool find_target(const char* path) {
  if (std::strlen(path) >= sizeof target_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::strcpy(target_path, path);
  return walk_links(target_path, sizeof target_path) == 0;
}

unsigned long clock_now() {
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<unsigned long>(now.tv_nsec);
}

// Creates the new file beside target_path, exclusively, under a hidden name
// made from the target's (new_file_name.h). -1 with errno set.
int create_new_file(mode_t mode) {
  const char* slash = std::strrchr(target_path, '/');
  const std::size_t name_at =
      slash == nullptr ? 0 : static_cast<std::size_t>(slash - target_path) + 1;
  int fd = -1;
  const auto try_name = [&](unsigned long tag) {
    spell_new_name(target_path, name_at, tag, new_path);
    StopSignalsHeld held;
    fd = open(new_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0) {
      new_file_exists = 1;
      return NameTry::made;
    }
    return errno == EEXIST ? NameTry::taken : NameTry::failed;
  };
  return try_fresh_names(clock_now, static_cast<unsigned long>(getpid()), try_name) ? fd : -1;
}

// A folder that takes no new file: the destination is written in place.
bool takes_no_new_file(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The old file's owner, group and mode on the new one. False when the owner
// or group cannot be kept.
bool keep_owner_and_mode(int fd, const struct stat& old) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return fchmod(fd, old.st_mode & 07777) == 0;
}

void remove_new_file() {
  StopSignalsHeld held;
  if (new_file_exists) {
    unlink(new_path);
    new_file_exists = 0;
  }
}

// The destination written as it stands: the old file already open for
// writing, or the path opened now.
int in_place(int old_fd, const char* path) {
  if (old_fd < 0) return open_for_writing(path);
  fcntl(old_fd, F_SETFL, fcntl(old_fd, F_GETFL) & ~O_NONBLOCK);
  return old_fd;
}

}  // namespace

int open_destination_path(const char* path, bool& replacing) {
  replacing = false;
  if (!find_target(path)) return -1;
  const char* name = std::strrchr(target_path, '/');
  name = name == nullptr ? target_path : name + 1;
  struct stat old {};
  if (stat(target_path, &old) != 0) {
    if (errno != ENOENT) return -1;
    old.st_mode = 0;
  } else if (!S_ISREG(old.st_mode)) {
    return open_for_writing(path);  // a device, FIFO or socket as it stands
  }
  if (*name == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
    return open_for_writing(path);
  }
  // An existing file must be writable, as it would be written in place;
  // O_NONBLOCK, should it have become a FIFO meanwhile.
  int old_fd = -1;
  if (old.st_mode != 0) {
    old_fd = open(target_path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (old_fd < 0 || fstat(old_fd, &old) != 0) {
      const int error = errno;
      if (old_fd >= 0) close(old_fd);
      errno = error;
      return -1;
    }
    if (!S_ISREG(old.st_mode) || old.st_nlink > 1) return in_place(old_fd, path);
  }

  install_handlers();
  const int fd = create_new_file(old_fd >= 0 ? 0600 : 0666);
  if (fd < 0) {
    const int error = errno;
    restore_handlers();
    if (takes_no_new_file(error)) return in_place(old_fd, path);
    if (old_fd >= 0) close(old_fd);
    errno = error;
    return -1;
  }
  if (old_fd >= 0) {
    if (!keep_owner_and_mode(fd, old)) {
      close(fd);
      discard_new_destination();
      return in_place(old_fd, path);
    }
    close(old_fd);
  }
  replacing = true;
  return fd;
}

bool replace_destination() {
  bool replaced = false;
  int error = 0;
  {
    StopSignalsHeld held;
    if (new_file_exists) {
      replaced = rename(new_path, target_path) == 0;
      error = errno;
      if (replaced) new_file_exists = 0;
    }
  }
  discard_new_destination();
  errno = error;
  return replaced;
}

void discard_new_destination() {
  remove_new_file();
  restore_handlers();
}
