#include "app/os_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "app/disk_identity_windows.h"
#include "app/utf16_windows.h"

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

void open_null_on(int fd) {
  const int null_fd = _open("NUL", _O_RDWR | _O_BINARY);
  if (null_fd >= 0 && null_fd != fd) {
    _dup2(null_fd, fd);
    _close(null_fd);
  }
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
