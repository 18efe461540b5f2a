#include "app/os_files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
      id.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::folder : Kind::file;
      id.known = true;
      id.volume = info.dwVolumeSerialNumber;
      id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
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
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opening a named pipe's name connects to it, which uses up its server's
// waiting instance: such names are never opened just to look at them.
bool names_a_pipe(const char* path) {
  return std::strncmp(path, "\\\\.\\pipe\\", 9) == 0 || std::strncmp(path, "//./pipe/", 9) == 0;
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
  return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int open_for_writing(const char* path) {
  if (is_folder(path)) {
    errno = EISDIR;
    return -1;
  }
  return _open(path, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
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
  const HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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

void write_to_standard_error(const char* bytes, std::size_t count) {
  for (std::size_t done = 0; done < count;) {
    const int put = _write(2, bytes + done, static_cast<unsigned>(count - done));
    if (put <= 0) break;  // nowhere left to tell
    done += static_cast<std::size_t>(put);
  }
}

// Replacing a destination file: the output goes into a new file beside it,
// which the system's replace call moves over it once complete.
namespace {

char target_path[MAX_PATH * 4];
char new_path[MAX_PATH * 4 + 32];
volatile bool new_file_exists = false;

// Ctrl+C, Ctrl+Break or the console closing: the new file is removed before
// the process ends. The handler runs on a thread of its own while the run
// goes on; the new file is shared for deletion, so it is gone once the
// process has closed it.
BOOL WINAPI on_console_stop(DWORD) {
  if (new_file_exists) DeleteFileA(new_path);
  return FALSE;  // the next handler ends the process as it would have
}

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// Creates the new file beside target_path, exclusively, under a hidden name
// made from the target's (cut to 200 bytes): ".NAME.vornik-XXXXXX".
int create_new_file() {
  const char* slash = std::strrchr(target_path, '\\');
  const char* forward = std::strrchr(target_path, '/');
  if (forward != nullptr && (slash == nullptr || forward > slash)) slash = forward;
  if (slash == nullptr && target_path[0] != '\0' && target_path[1] == ':') slash = target_path + 1;
  const int folder_length = slash == nullptr ? 0 : static_cast<int>(slash - target_path) + 1;
  const char* name = target_path + folder_length;
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned long tag =
        (GetTickCount() ^ (GetCurrentProcessId() << 12) ^ ++counter * 2654435761u) & 0xFFFFFFu;
    std::snprintf(new_path, sizeof new_path, "%.*s.%.200s.vornik-%06lx", folder_length,
                  target_path, name, tag);
    const HANDLE h = CreateFileA(new_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      errno = errno_of(error);
      return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      CloseHandle(h);
      DeleteFileA(new_path);
      errno = EMFILE;
      return -1;
    }
    new_file_exists = true;
    SetConsoleCtrlHandler(on_console_stop, TRUE);
    return fd;
  }
  errno = EEXIST;
  return -1;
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
  if (std::strlen(path) >= sizeof target_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::strcpy(target_path, path);
  int old_fd = -1;
  if (exists) {
    // An existing file must be writable, as it would be written in place.
    old_fd = _open(path, _O_WRONLY | _O_BINARY | _O_NOINHERIT);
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
  const bool replaced = MoveFileExA(new_path, target_path, MOVEFILE_REPLACE_EXISTING) != 0;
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
  if (new_file_exists) DeleteFileA(new_path);
  new_file_exists = false;
  SetConsoleCtrlHandler(on_console_stop, FALSE);
}
