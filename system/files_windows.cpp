#include "system/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "system/disk_identity_windows.h"
#include "system/new_file_name.h"
#include "system/utf16_windows.h"

namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Disk files and folders have an identity: the volume's serial number and
// the file index. Pipes and character devices (the console, NUL) have none
// the system gives, so they are never taken for one another.
bool identify_handle(HANDLE h, ObjectId& id) {
  using Kind = ObjectId::Kind;
  id = ObjectId{};
  switch (GetFileType(h)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info;
      if (!GetFileInformationByHandle(h, &info)) {
        errno = EIO;
        return false;
      }
      id = disk_object_id(info);
      return true;
    }
    case FILE_TYPE_PIPE:
      id.kind = Kind::pipe;
      return true;
    case FILE_TYPE_CHAR:
      id.kind = Kind::char_device;
      return true;
    default:
      if (GetLastError() != NO_ERROR) {
        errno = EBADF;
        return false;
      }
      return true;
  }
}

bool is_folder(const char* path) {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opening a named pipe's name connects to it, which uses up its server's
// waiting instance: such names are never opened just to look at them.
bool names_a_pipe(const char* path) {
  return std::strncmp(path, "\\\\.\\pipe\\", 9) == 0 || std::strncmp(path, "//./pipe/", 9) == 0;
}

// The errno for why CreateFileW failed, as the C runtime would set it.
int error_of_open() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EINVAL;
  }
}

// A descriptor for a handle just opened (binary, kept from other programs as
// the handle is), or -1 with errno set; the handle is closed on failure.
int descriptor_for(HANDLE h, int flags) {
  if (h == INVALID_HANDLE_VALUE) {
    errno = error_of_open();
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
    return -1;
  }
  _setmode(fd, _O_BINARY);
  return fd;
}

}  // namespace

// Windows has no /dev/stdin and the like: only "-" names a descriptor.
int descriptor_named(const char* arg, int dash_fd) {
  return std::strcmp(arg, "-") == 0 ? dash_fd : -1;
}

bool descriptor_is_open(int fd) {
  const intptr_t h = _get_osfhandle(fd);
  return h != -1 && h != -2;
}

int close_descriptor(int fd) { return _close(fd); }

// Windows descriptors are never non-blocking, and a call is not interrupted.
std::ptrdiff_t read_descriptor(int fd, void* to, std::size_t count) {
  return _read(fd, to, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}

std::ptrdiff_t write_descriptor(int fd, const void* from, std::size_t count) {
  return _write(fd, from, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
}

bool fill_closed_descriptor(int fd) {
  const int null_fd = _open("NUL", _O_RDWR | _O_BINARY);
  if (null_fd < 0) return false;
  if (null_fd != fd) {
    _dup2(null_fd, fd);
    _close(null_fd);
  }
  return true;
}

void use_binary_mode(int fd) { _setmode(fd, _O_BINARY); }

int copy_descriptor(int fd) {
  const int copy = _dup(fd);
  if (copy >= 0) _setmode(copy, _O_BINARY);
  return copy;
}

bool can_read(int) { return true; }
bool can_write(int) { return true; }

int open_for_reading(const char* path) {
  if (is_folder(path)) {
    errno = EISDIR;
    return -1;
  }
  // Shared for reading only: while the command reads the source, nothing can
  // open it for writing, by any name, link or drive letter (EBUSY then).
  return descriptor_for(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                        _O_RDONLY);
}

int open_for_writing(const char* path) {
  if (is_folder(path)) {
    errno = EISDIR;
    return -1;
  }
  return descriptor_for(CreateFileW(widen(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr),
                        _O_WRONLY);
}

bool identify_open(int fd, ObjectId& id) {
  const HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  return identify_handle(h, id);
}

bool identify_path(const char* path, ObjectId& id) {
  if (names_a_pipe(path)) return false;
  // No access asked for: this reads only what the file system knows of it.
  const HANDLE h =
      CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ENOENT;
    return false;
  }
  const bool told = identify_handle(h, id);
  CloseHandle(h);
  return told;
}

bool truncate_file(int fd) { return _chsize(fd, 0) == 0; }

std::int64_t seek_file(int fd, std::int64_t offset, int whence) {
  return _lseeki64(fd, offset, whence);
}

void write_to_standard_error(const char* bytes, std::size_t count) {
  for (std::size_t done = 0; done < count;) {
    const int put = _write(2, bytes + done, static_cast<unsigned>(count - done));
    if (put <= 0) break;  // nowhere left to tell
    done += static_cast<std::size_t>(put);
  }
}

// Replacing a destination file: the output goes into a new file beside it,
// which the system's replace call moves over it once complete. The names are
// kept as UTF-16 in static storage, where the console handler can reach them.
namespace {

constexpr std::size_t PATH_CHARS = 32768;  // the longest name Windows takes
wchar_t target_path[PATH_CHARS];
wchar_t new_path[PATH_CHARS + NEW_NAME_KEPT + NEW_NAME_EXTRA + 1];
volatile bool new_file_exists = false;

// Ctrl+C, Ctrl+Break or the console closing: the new file is removed before
// the process ends. The handler runs on a thread of its own while the run
// goes on; the new file is shared for deletion, so it is gone once the
// process has closed it.
BOOL WINAPI on_console_stop(DWORD) {
  if (new_file_exists) DeleteFileW(new_path);
  return FALSE;  // the next handler ends the process as it would have
}

unsigned long clock_now() { return GetTickCount(); }

// Where the name starts in target_path: after its last separator, or after
// the drive of a drive-relative name (C:name).
std::size_t name_start() {
  std::size_t at = 0;
  for (std::size_t i = 0; target_path[i] != L'\0'; ++i) {
    if (target_path[i] == L'\\' || target_path[i] == L'/') at = i + 1;
  }
  if (at == 0 && target_path[0] != L'\0' && target_path[1] == L':') at = 2;
  return at;
}

// Creates the new file beside target_path, exclusively, under a hidden name
// made from the target's (new_file_name.h).
int create_new_file() {
  const std::size_t name_at = name_start();
  int fd = -1;
  const auto try_name = [&](unsigned long tag) {
    spell_new_name(target_path, name_at, tag, new_path);
    const HANDLE h = CreateFileW(new_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return NameTry::taken;
      SetLastError(error);
      errno = error_of_open();
      return NameTry::failed;
    }
    fd = descriptor_for(h, _O_WRONLY);
    if (fd < 0) {
      DeleteFileW(new_path);
      return NameTry::failed;
    }
    return NameTry::made;
  };
  if (!try_fresh_names(clock_now, GetCurrentProcessId(), try_name)) return -1;
  new_file_exists = true;
  SetConsoleCtrlHandler(on_console_stop, TRUE);
  return fd;
}

bool has_other_links(int fd) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle_of(fd), &info) && info.nNumberOfLinks > 1;
}

}  // namespace

int open_destination_path(const char* path, bool& replacing) {
  replacing = false;
  ObjectId old;
  const bool exists = identify_path(path, old);
  // A device (NUL, CON), a pipe or a folder is opened as it stands.
  if ((exists && old.kind != ObjectId::Kind::file) || names_a_pipe(path)) {
    return open_for_writing(path);
  }
  const std::wstring wide_path = widen(path);
  if (wide_path.size() >= PATH_CHARS) {
    errno = ENAMETOOLONG;
    return -1;
  }
  wcscpy(target_path, wide_path.c_str());
  int old_fd = -1;
  if (exists) {
    // An existing file must be writable, as it would be written in place;
    // the source, held shared for reading only, cannot be (EBUSY).
    old_fd = descriptor_for(CreateFileW(target_path, GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                            _O_WRONLY);
    if (old_fd < 0) return -1;
    if (has_other_links(old_fd)) return old_fd;
  }
  const int fd = create_new_file();
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES) return old_fd >= 0 ? old_fd : open_for_writing(path);
    if (old_fd >= 0) _close(old_fd);
    errno = error;
    return -1;
  }
  if (old_fd >= 0) _close(old_fd);
  replacing = true;
  return fd;
}

bool replace_destination() {
  if (!new_file_exists) return false;
  const bool replaced = MoveFileExW(new_path, target_path, MOVEFILE_REPLACE_EXISTING) != 0;
  if (replaced) {
    new_file_exists = false;
    SetConsoleCtrlHandler(on_console_stop, FALSE);
  } else {
    errno = EACCES;
    discard_new_destination();
  }
  return replaced;
}

void discard_new_destination() {
  if (new_file_exists) DeleteFileW(new_path);
  new_file_exists = false;
  SetConsoleCtrlHandler(on_console_stop, FALSE);
}
