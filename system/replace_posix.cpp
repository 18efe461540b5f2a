// Replacing a destination file: the output goes into a new file beside it,
// put in its place once complete, so that a failed or stopped run leaves the
// old file exactly as it was and no stray file behind. On Linux the new file
// has no name until then (O_TMPFILE), so that not even a kill leaves it;
// where the file system refuses that, it is a hidden file, removed on every
// signal that would end the process. The destination's links are followed
// by path once; from then on the new file is made, named and renamed
// relative to the descriptor of the folder that holds the file they lead to,
// so a folder moved meanwhile changes nothing. (An in-place write opens the
// path as given, as any program would.)
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "system/files.h"
#include "system/links_posix.h"
#include "system/new_file_name.h"

namespace {

// The file the destination names, through its links: its folder, open, and
// its name in it. Static: the signal handler reads them.
char target_path[PATH_MAX];
const char* target_name = nullptr;
int folder_fd = -1;
// The new file: a copy of its descriptor, kept open for the link at the
// end, and its hidden name while it has one.
int new_fd = -1;
// The old file, kept open until the new one takes its place, so that its
// attributes can be given again once the new file is written: the system
// drops a file capability (security.capability) from a file on its first
// write.
int old_file_fd = -1;
// The old file's setuid and setgid bits with the rest of its mode, given
// again just before the new file takes its place: a write by a process
// without the right to keep them clears them.
mode_t mode_to_restore = 0;
char new_name[NEW_NAME_KEPT + NEW_NAME_EXTRA + 1];
volatile sig_atomic_t new_file_named = 0;

struct sigaction callers_actions[NSIG];
bool handled[NSIG] = {};
bool handlers_installed = false;

// Whether a signal's default action ends the process and a handler can be
// set for it: all but those ignored, stopping or continuing by default.
bool ends_the_process(int signal_number) {
  switch (signal_number) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
#ifdef SIGINFO
    case SIGINFO:
#endif
      return false;
    default:
      return true;
  }
}

void remove_named_new_file() {
  if (new_file_named) {
    unlinkat(folder_fd, new_name, 0);
    new_file_named = 0;
  }
}

// Removes a named new file, puts back what the caller had for the signal and
// raises it again: it then ends the process as it would have (128 + the
// signal's number, for a shell). Only async-signal-safe calls.
void on_stop_signal(int signal_number) {
  const int saved = errno;
  remove_named_new_file();
  sigaction(signal_number, &callers_actions[signal_number], nullptr);
  raise(signal_number);  // taken when this handler returns
  errno = saved;
}

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s = 1; s < NSIG; ++s) {
    if (ends_the_process(s)) sigaddset(&set, s);
  }
  return set;
}

// A signal the caller ignores stays ignored: nohup and the like rely on it.
// A number the system keeps for itself refuses the handler and is left.
void install_handlers() {
  struct sigaction ours {};
  ours.sa_handler = on_stop_signal;
  ours.sa_mask = stop_signal_set();
  for (int s = 1; s < NSIG; ++s) {
    handled[s] = ends_the_process(s) && sigaction(s, nullptr, &callers_actions[s]) == 0 &&
                 callers_actions[s].sa_handler != SIG_IGN && sigaction(s, &ours, nullptr) == 0;
  }
  handlers_installed = true;
}

void restore_handlers() {
  if (!handlers_installed) return;
  for (int s = 1; s < NSIG; ++s) {
    if (handled[s]) sigaction(s, &callers_actions[s], nullptr);
    handled[s] = false;
  }
  handlers_installed = false;
}

// Takes the signals that end the process and that are held and pending, so
// that they are dropped.
void drop_pending_stop_signals() {
  const sigset_t set = stop_signal_set();
  const timespec now{0, 0};
  while (sigtimedwait(&set, nullptr, &now) > 0) {
  }
}

// The signal mask a finished replacement left held, to be put back should
// the process start another (a caller that runs the command in process).
sigset_t mask_after_run;
bool mask_kept = false;

void release_kept_mask() {
  if (!mask_kept) return;
  drop_pending_stop_signals();
  sigprocmask(SIG_SETMASK, &mask_after_run, nullptr);
  mask_kept = false;
}

// Holds the signals that end the process back while a new file's name comes
// or goes, so that the name and new_file_named always agree when a handler
// runs. keep() leaves them held, for the rest of the process or until the
// next replacement begins, and drops those that arrived meanwhile.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    const sigset_t set = stop_signal_set();
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~StopSignalsHeld() {
    if (!kept_) sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

  // Whether one of them arrived while held.
  static bool one_arrived() {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int s = 1; s < NSIG; ++s) {
      if (handled[s] && sigismember(&pending, s) == 1) return true;
    }
    return false;
  }
  void keep() {
    kept_ = true;
    drop_pending_stop_signals();
    mask_after_run = before_;
    mask_kept = true;
  }

 private:
  sigset_t before_;
  bool kept_ = false;
};

void close_folder() {
  if (folder_fd >= 0) close(folder_fd);
  folder_fd = -1;
}

// Follows the links of the last name of `path` into target_path, so that a
// link stays a link and the file it names is replaced, and opens the folder
// that holds it. False with errno set.
bool find_target(const char* path) {
  if (std::strlen(path) >= sizeof target_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::strcpy(target_path, path);
  if (walk_links(target_path, sizeof target_path) != 0) return false;
  char* slash = std::strrchr(target_path, '/');
  if (slash == nullptr) {
    target_name = target_path;
    folder_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    target_name = slash + 1;
    const char saved = slash[1];
    slash[1] = '\0';  // the folder, with its slash: "/" stays the root
    folder_fd = open(target_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    slash[1] = saved;
  }
  return folder_fd >= 0;
}

unsigned long clock_now() {
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<unsigned long>(now.tv_nsec);
}

// Tries fresh hidden names in the folder, each with `make(name)`, which
// returns 0 or -1 with errno set; the name made is left in new_name.
template <typename Make>
bool make_fresh_name(Make make) {
  const auto try_name = [&](unsigned long tag) {
    spell_new_name(target_name, 0, tag, new_name);
    StopSignalsHeld held;
    if (make(new_name) == 0) {
      new_file_named = 1;
      return NameTry::made;
    }
    return errno == EEXIST ? NameTry::taken : NameTry::failed;
  };
  return try_fresh_names(clock_now, static_cast<unsigned long>(getpid()), try_name);
}

#ifdef __linux__
// The unnamed file's entry in the process's descriptor table, for linking it.
void spell_descriptor_entry(int fd, char (&entry)[32]) {
  std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", fd);
}

// An unnamed new file in the folder, when the file system makes them and
// the descriptor table is there to link it by at the end. -1 otherwise.
int create_unnamed_file(mode_t mode) {
  const int fd = openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  char entry[32];
  spell_descriptor_entry(fd, entry);
  struct stat st {};
  if (stat(entry, &st) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
#endif

// Creates the new file beside the target: unnamed where it can be, else
// exclusively under a hidden name made from the target's (new_file_name.h).
// -1 with errno set.
int create_new_file(mode_t mode) {
#ifdef __linux__
  const int unnamed = create_unnamed_file(mode);
  if (unnamed >= 0) return unnamed;
#endif
  int fd = -1;
  const auto open_named = [&](const char* name) {
    fd = openat(folder_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                mode);
    return fd >= 0 ? 0 : -1;
  };
  return make_fresh_name(open_named) ? fd : -1;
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
  mode_to_restore = (old.st_mode & (S_ISUID | S_ISGID)) != 0 ? old.st_mode & 07777 : 0;
  return fchmod(fd, old.st_mode & 07777) == 0;
}

#ifdef __linux__
// The largest list of attribute names and the largest value the system holds.
constexpr std::size_t ATTRIBUTE_LIST_BYTES = 65536;
constexpr std::size_t ATTRIBUTE_VALUE_BYTES = 65536;
char old_names[ATTRIBUTE_LIST_BYTES];
char new_names[ATTRIBUTE_LIST_BYTES];
char attribute_value[ATTRIBUTE_VALUE_BYTES];

bool listed(const char* names, ssize_t length, const char* name) {
  for (const char* n = names; n < names + length; n += std::strlen(n) + 1) {
    if (std::strcmp(n, name) == 0) return true;
  }
  return false;
}

// The old file's extended attributes, its access list among them, and only
// those, on the new one: what the folder gave the new file by default goes.
// False when one cannot be kept or removed. Called after the mode is set, as
// an access list sets the mode's group bits.
bool keep_attributes(int old_fd, int fd) {
  const ssize_t old_length = flistxattr(old_fd, old_names, sizeof old_names);
  const ssize_t new_length = flistxattr(fd, new_names, sizeof new_names);
  if (old_length < 0 || new_length < 0) return errno == ENOTSUP && new_length <= 0;
  for (const char* n = new_names; n < new_names + new_length; n += std::strlen(n) + 1) {
    if (!listed(old_names, old_length, n) && fremovexattr(fd, n) != 0) return false;
  }
  for (const char* n = old_names; n < old_names + old_length; n += std::strlen(n) + 1) {
    const ssize_t size = fgetxattr(old_fd, n, attribute_value, sizeof attribute_value);
    if (size < 0) return false;
    if (fsetxattr(fd, n, attribute_value, static_cast<std::size_t>(size), 0) != 0) return false;
  }
  return true;
}
#else
bool keep_attributes(int, int) { return true; }
#endif

void forget_new_file() {
  if (new_fd >= 0) close(new_fd);
  new_fd = -1;
  if (old_file_fd >= 0) close(old_file_fd);
  old_file_fd = -1;
  mode_to_restore = 0;
}

// The destination written as it stands: the old file already open for
// writing, or the path opened now. A regular file is locked first, so that
// runs writing one file in place take turns (the second waits); the lock
// goes with the last copy of the descriptor.
int in_place(int old_fd, const char* path) {
  close_folder();
  const int fd = old_fd >= 0 ? old_fd : open_for_writing(path);
  if (fd < 0) return -1;
  if (old_fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  return fd;
}

// Gives up opening the destination: closes the old file (when open) and the
// folder, errno kept. -1.
int give_up(int old_fd = -1) {
  const int error = errno;
  if (old_fd >= 0) close(old_fd);
  close_folder();
  errno = error;
  return -1;
}

// Gives the new file, written and closed, a hidden name in the folder: it
// has one already unless it was made unnamed.
bool name_new_file() {
  if (new_file_named) return true;
#ifdef __linux__
  char entry[32];
  spell_descriptor_entry(new_fd, entry);
  const auto link_unnamed = [&](const char* name) {
    return linkat(AT_FDCWD, entry, folder_fd, name, AT_SYMLINK_FOLLOW);
  };
  return make_fresh_name(link_unnamed);
#else
  errno = ENOENT;
  return false;
#endif
}

}  // namespace

int open_destination_path(const char* path, bool& replacing) {
  replacing = false;
  release_kept_mask();
  if (!find_target(path)) return give_up();
  struct stat old {};
  if (fstatat(folder_fd, target_name, &old, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return give_up();
    old.st_mode = 0;
  } else if (S_ISLNK(old.st_mode)) {
    errno = ELOOP;  // a link put in since it was followed
    return give_up();
  } else if (!S_ISREG(old.st_mode)) {
    close_folder();
    return open_for_writing(path);  // a device, FIFO or socket as it stands
  }
  if (*target_name == '\0' || std::strcmp(target_name, ".") == 0 ||
      std::strcmp(target_name, "..") == 0) {
    close_folder();
    return open_for_writing(path);
  }
  // An existing file must be writable, as it would be written in place;
  // O_NONBLOCK, should it have become a FIFO meanwhile, and O_NOFOLLOW,
  // should it have become a link.
  int old_fd = -1;
  if (old.st_mode != 0) {
    old_fd = openat(folder_fd, target_name,
                    O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (old_fd < 0 || fstat(old_fd, &old) != 0) return give_up(old_fd);
    if (!S_ISREG(old.st_mode) || old.st_nlink > 1) return in_place(old_fd, path);
  }

  install_handlers();
  new_fd = create_new_file(old_fd >= 0 ? 0600 : 0666);
  if (new_fd < 0) {
    const int error = errno;
    restore_handlers();
    if (takes_no_new_file(error)) return in_place(old_fd, path);
    errno = error;
    return give_up(old_fd);
  }
  // The attributes are given now, so that one that cannot be kept means an
  // in-place write before anything is written, and again once the file is
  // written (replace_destination).
  if (old_fd >= 0) {
    if (!keep_owner_and_mode(new_fd, old) || !keep_attributes(old_fd, new_fd)) {
      discard_new_destination();
      return in_place(old_fd, path);
    }
    old_file_fd = old_fd;
  }
  const int fd = fcntl(new_fd, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    const int error = errno;
    discard_new_destination();
    errno = error;
    return -1;
  }
  replacing = true;
  return fd;
}

// Once the rename has succeeded the run has: the signals that end the
// process stay held from then on, and one that arrived meanwhile is dropped,
// so that the status (0) and the file agree. One that arrived before the
// rename, while held, stops the run before it, and the old file stays.
bool replace_destination() {
  bool replaced = false;
  int error = 0;
  {
    StopSignalsHeld held;
    if (new_fd >= 0 && !StopSignalsHeld::one_arrived()) {
      replaced = (old_file_fd < 0 || keep_attributes(old_file_fd, new_fd)) &&
                 (mode_to_restore == 0 || fchmod(new_fd, mode_to_restore) == 0) &&
                 name_new_file() && renameat(folder_fd, new_name, folder_fd, target_name) == 0;
      error = errno;
      if (replaced) {
        new_file_named = 0;
        held.keep();
      }
    } else {
      error = EINTR;
    }
  }
  discard_new_destination();
  errno = error;
  return replaced;
}

void discard_new_destination() {
  {
    StopSignalsHeld held;
    remove_named_new_file();
  }
  forget_new_file();
  restore_handlers();
  close_folder();
}
