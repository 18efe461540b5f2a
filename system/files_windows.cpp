#include "system/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "system/disk_identity_windows.h"
#include "system/handles_windows.h"
#include "system/utf16_windows.h"

namespace {

// The Windows error behind the last errno a Windows call set, and that errno.
DWORD kept_error = 0;
int kept_errno = 0;
bool input_pipe_ended = false;

// The errno the C runtime gives for a Windows error.
int errno_of(DWORD error) {
  switch (error) {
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
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case FOLDER_NOT_SUPPORTED:
      return EISDIR;
    default:
      return EINVAL;
  }
}

// Disk files and folders have an identity: the volume's serial number and
// the file index. Pipes and character devices (the console, NUL) have none
// the system gives, so they are never taken for one another. A handle on a
// file that the system will not describe (wine's handles for files a Linux
// shell redirected, error 6) is a file with no identity either.
bool identify_handle(HANDLE h, ObjectId& id) {
  using Kind = ObjectId::Kind;
  id = ObjectId{};
  switch (GetFileType(h)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info;
      if (!GetFileInformationByHandle(h, &info)) {
        const DWORD error = GetLastError();
        if (error != ERROR_INVALID_HANDLE) {
          fail_with(error);
          return false;
        }
        id.kind = Kind::file;
        return true;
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

}  // namespace

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int fail_with(DWORD error) {
  errno = errno_of(error);
  kept_error = error;
  kept_errno = errno;
  return -1;
}

int descriptor_for(HANDLE h, int flags) {
  if (h == INVALID_HANDLE_VALUE) return fail_with(GetLastError());
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
    return -1;
  }
  _setmode(fd, _O_BINARY);
  return fd;
}

bool names_a_pipe(const char* path) {
  return std::strncmp(path, "\\\\.\\pipe\\", 9) == 0 || std::strncmp(path, "//./pipe/", 9) == 0;
}

std::wstring long_path(const char* path, bool always) {
  std::wstring typed = widen(path);
  // A device ("NUL") and a name of the plain length go as typed.
  if (!always && typed.size() < MAX_PATH - 12) return typed;
  const DWORD room = GetFullPathNameW(typed.c_str(), 0, nullptr, nullptr);
  if (room == 0) return {};
  std::wstring full(room, L'\0');
  const DWORD length = GetFullPathNameW(typed.c_str(), room, full.data(), nullptr);
  if (length == 0 || length >= room) return {};
  full.resize(length);
  // Already in a long form, or a device ("\\.\NUL"): as it is.
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC" + full.substr(1);
  return L"\\\\?\\" + full;
}

bool is_folder(const char* path) {
  const DWORD attributes = GetFileAttributesW(long_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void note_pipe_ended() { input_pipe_ended = true; }
bool pipe_ended() { return input_pipe_ended; }

// The system's words for the kept Windows error, without the line end and
// the full stop FormatMessage gives, so they read as strerror's do. A system
// without words for a folder's error (wine has none) gets Windows' English.
std::string system_error_text(int error) {
  if (error != kept_errno || kept_error == 0) return std::strerror(error);
  wchar_t words[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, kept_error, 0, words, 512, nullptr);
  while (length > 0 && (words[length - 1] == L'\r' || words[length - 1] == L'\n' ||
                        words[length - 1] == L' ' || words[length - 1] == L'.')) {
    --length;
  }
  std::string text;
  if (length == 0 && kept_error == FOLDER_NOT_SUPPORTED) {
    return "An operation is not supported on a directory";
  }
  if (length == 0 || !narrow(std::wstring_view(words, length), text)) {
    return "Windows error " + std::to_string(kept_error);
  }
  return text;
}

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
// The handle is read and written directly, as the C runtime does in binary
// mode, so that a failure keeps its Windows error. A pipe whose writer has
// gone reads as its end (wine gives a Linux FIFO's end as a read of 0).
std::ptrdiff_t read_descriptor(int fd, void* to, std::size_t count) {
  const HANDLE h = handle_of(fd);
  DWORD got = 0;
  if (ReadFile(h, to, static_cast<DWORD>(std::min<std::size_t>(count, INT_MAX)), &got, nullptr)) {
    if (got == 0 && count > 0 && GetFileType(h) == FILE_TYPE_PIPE) note_pipe_ended();
    return got;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_BROKEN_PIPE) return fail_with(error);
  note_pipe_ended();
  return 0;
}

std::ptrdiff_t write_descriptor(int fd, const void* from, std::size_t count) {
  DWORD put = 0;
  if (WriteFile(handle_of(fd), from, static_cast<DWORD>(std::min<std::size_t>(count, INT_MAX)),
                &put, nullptr)) {
    return put;
  }
  return fail_with(GetLastError());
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
  if (is_folder(path)) return fail_with(FOLDER_NOT_SUPPORTED);
  // Shared for reading only: while the command reads the source, nothing can
  // open it for writing, by any name, link or drive letter (EBUSY then).
  return descriptor_for(CreateFileW(long_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                        _O_RDONLY);
}

int open_for_writing(const char* path) {
  if (is_folder(path)) return fail_with(FOLDER_NOT_SUPPORTED);
  return descriptor_for(CreateFileW(long_path(path).c_str(), GENERIC_WRITE,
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
      CreateFileW(long_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    fail_with(GetLastError());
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


bool backslash_is_separator() { return true; }
