// Replacing a destination file on Windows: the output goes into a new,
// hidden file beside it, marked for deletion while it is written so that a
// run that fails, is stopped or is ended by force leaves nothing behind, and
// ReplaceFileW moves it over the old file once complete, which keeps what
// Windows keeps on a file (its attributes, access list, other streams and
// creation time). Where the system cannot replace it, the old file is
// written in place instead.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>

#include "system/files.h"
#include "system/handles_windows.h"
#include "system/new_file_name.h"
#include "system/utf16_windows.h"

namespace {

constexpr std::size_t PATH_CHARS = 32768;  // the longest name Windows takes

// How long the replacement waits for a stop event when the source was a
// pipe that ended. Ctrl+C reaches every program of a console at once, but
// the one feeding the pipe may end, and its pipe with it, before this
// program's handler has started: a stop meant for the run then still comes
// first. Only a program with a console waits, and only after a pipe ended.
constexpr DWORD STOP_GRACE_MS = 200;

// The file replaced and the new file beside it, as full "\\?\" paths, which
// no length limit stops: the new name is longer than the old.
wchar_t target_path[PATH_CHARS];
wchar_t new_path[PATH_CHARS + NEW_NAME_KEPT + NEW_NAME_EXTRA + 1];

// The new file while it is written: this layer's own handle, which keeps
// the file (marked for deletion) after the front end has closed its
// descriptor. Touched by the run's thread only.
HANDLE new_file = INVALID_HANDLE_VALUE;
bool marked_for_deletion = false;
bool target_existed = false;
FILE_BASIC_INFO old_basic{};

// Shared with the console handler, which runs on a thread of its own: a
// stop that has come, the event that wakes a replacement waiting for one,
// and the lock the replacement holds, so that a stop either comes before
// the last look at stop_seen (the old file kept) or waits until the
// replacement is done.
std::atomic<bool> stop_seen{false};
std::atomic<HANDLE> stop_event{nullptr};
SRWLOCK replacement_lock = SRWLOCK_INIT;
bool handler_installed = false;

// Ctrl+C, Ctrl+Break or the console closing: once a replacement under way
// is done, the process ends as Windows' own handler ends it (wine's would
// give 0), still holding the lock, so that no replacement starts after. The
// new file, marked for deletion, goes with the process's handles.
BOOL WINAPI on_console_stop(DWORD) {
  stop_seen.store(true);
  if (const HANDLE event = stop_event.load()) SetEvent(event);
  AcquireSRWLockExclusive(&replacement_lock);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void install_handler() {
  if (stop_event.load() == nullptr) stop_event.store(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!handler_installed) handler_installed = SetConsoleCtrlHandler(on_console_stop, TRUE) != 0;
}

void remove_handler() {
  if (handler_installed) SetConsoleCtrlHandler(on_console_stop, FALSE);
  handler_installed = false;
}

bool fails(DWORD error) {
  fail_with(error);
  return false;
}

bool mark_for_deletion(HANDLE h, bool marked) {
  FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(marked)};
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Closes the new file, which its mark removes, or removes it by name.
void drop_new_file() {
  if (new_file == INVALID_HANDLE_VALUE) return;
  CloseHandle(new_file);
  new_file = INVALID_HANDLE_VALUE;
  if (!marked_for_deletion) DeleteFileW(new_path);
}

// The destination's full path into target_path, in its long form: "C:name"
// and "..\name" become the names they stand for.
bool find_full_path(const char* path) {
  const std::wstring full = long_path(path, true);
  if (full.empty()) return fails(GetLastError());
  if (full.size() >= PATH_CHARS) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::wcscpy(target_path, full.c_str());
  return true;
}

// The file an open handle is, with every link followed, into target_path:
// a symbolic link stays a link and the file it names is replaced. Where the
// system cannot tell (wine cannot for a long path), the full path does if
// it is no link itself.
bool find_final_path(HANDLE h) {
  static wchar_t final_path[PATH_CHARS];
  const DWORD length = GetFinalPathNameByHandleW(h, final_path, PATH_CHARS,
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length > 0 && length < PATH_CHARS) {
    std::wcscpy(target_path, final_path);
    return true;
  }
  const DWORD attributes = GetFileAttributesW(target_path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

std::size_t name_start(const wchar_t* path) {
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
}

// "x.raw:alt" names a stream of x.raw, which cannot be replaced on its own.
bool names_a_stream(const wchar_t* path) {
  return std::wcschr(path + name_start(path), L':') != nullptr;
}

unsigned long clock_now() { return GetTickCount(); }

// Runs replacing one file take turns at the two moments that look at the old
// file: when they find and open it, and when they move the new file into
// its place. Another run's replacement under way makes the old file gone
// for an instant, or marked for deletion, so that a run looking then would
// fail with "File not found" or "Access denied" for a file that is there.
// The turn is a mutex named after the full path as typed (upper case, as
// names are alike in any case), for every session of the machine where it
// may be, else for this one; a run that ends holding it gives it up.
wchar_t turn_name[64];

void name_turn(std::wstring full) {
  const int size = static_cast<int>(full.size());
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.data(), size, full.data(), size,
                nullptr, nullptr, 0);
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, over the name's UTF-16 units
  for (const wchar_t c : full) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
  swprintf(turn_name, 64, L"vornik-replace-%016llx", static_cast<unsigned long long>(hash));
}

class Turn {
 public:
  Turn() {
    if (turn_name[0] == L'\0') return;
    for (const wchar_t* space : {L"Global\\", L"Local\\"}) {
      mutex_ = CreateMutexW(nullptr, FALSE, (std::wstring(space) + turn_name).c_str());
      if (mutex_ != nullptr) break;
    }
    if (mutex_ != nullptr) WaitForSingleObject(mutex_, INFINITE);  // abandoned is taken too
  }
  ~Turn() {
    if (mutex_ == nullptr) return;
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

 private:
  HANDLE mutex_ = nullptr;
};

// Creates the new file beside target_path, exclusively, hidden and marked
// for deletion, under a name made from the target's (new_file_name.h). A
// descriptor on it for the front end, or -1 with errno set.
int create_new_file() {
  const std::size_t name_at = name_start(target_path);
  int fd = -1;
  const auto try_name = [&](unsigned long tag) {
    spell_new_name(target_path, name_at, tag, new_path);
    const HANDLE h = CreateFileW(new_path, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return NameTry::taken;
      fail_with(error);
      return NameTry::failed;
    }
    new_file = h;
    marked_for_deletion = mark_for_deletion(h, true);
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      fail_with(GetLastError());
      drop_new_file();
      return NameTry::failed;
    }
    fd = descriptor_for(copy, _O_WRONLY);
    if (fd < 0) {
      drop_new_file();
      return NameTry::failed;
    }
    return NameTry::made;
  };
  install_handler();
  if (try_fresh_names(clock_now, GetCurrentProcessId(), try_name)) return fd;
  const int error = errno;
  remove_handler();
  errno = error;
  return -1;
}

// The destination written as it stands: the old file already open for
// writing, or the path opened now.
int in_place(int old_fd, const char* path) {
  return old_fd >= 0 ? old_fd : open_for_writing(path);
}

// The new file's attributes and creation time are the old file's (a new
// destination's are a new file's: not hidden).
bool carry_over_basics() {
  constexpr DWORD SETTABLE = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY |
                             FILE_ATTRIBUTE_OFFLINE;
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  if (target_existed) {
    basic.CreationTime = old_basic.CreationTime;
    basic.FileAttributes = old_basic.FileAttributes & SETTABLE;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  }
  return SetFileInformationByHandle(new_file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Copies the new file's bytes over the old file's, which keeps everything
// the old one had; it is written in place, and the new file then removed.
bool copy_in_place() {
  static char chunk[65536];
  const HANDLE from = CreateFileW(new_path, GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (from == INVALID_HANDLE_VALUE) return fails(GetLastError());
  mark_for_deletion(from, true);
  const HANDLE to = CreateFileW(target_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  bool copied = to != INVALID_HANDLE_VALUE;
  while (copied) {
    DWORD got = 0;
    DWORD put = 0;
    copied = ReadFile(from, chunk, sizeof chunk, &got, nullptr) != 0;
    if (!copied || got == 0) break;
    copied = WriteFile(to, chunk, got, &put, nullptr) != 0 && put == got;
  }
  copied = copied && SetEndOfFile(to) != 0;
  const DWORD error = GetLastError();
  if (to != INVALID_HANDLE_VALUE) CloseHandle(to);
  CloseHandle(from);
  if (!copied) fail_with(error);
  return copied;
}

// Moves the complete new file over the old one. False with errno set.
bool move_into_place() {
  if (!target_existed) {
    if (MoveFileExW(new_path, target_path, MOVEFILE_REPLACE_EXISTING)) return true;
    return fails(GetLastError());
  }
  // A file another program holds open without letting it be deleted (an
  // editor, a player) cannot be replaced: it is written in place at once,
  // before a replace call could leave it renamed aside.
  const HANDLE probe = CreateFileW(target_path, DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return copy_in_place();
  CloseHandle(probe);
  if (ReplaceFileW(target_path, new_path, nullptr, 0, nullptr, nullptr)) return true;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:              // the old file went meanwhile
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:  // the old file is gone, the new not yet moved
      if (MoveFileExW(new_path, target_path, MOVEFILE_REPLACE_EXISTING)) return true;
      return fails(GetLastError());
    default:  // open elsewhere, not to be deleted, or not to be merged into
      return copy_in_place();
  }
}

}  // namespace

int open_destination_path(const char* path, bool& replacing) {
  replacing = false;
  turn_name[0] = L'\0';
  if (!names_a_pipe(path)) name_turn(long_path(path, true));
  const Turn turn;
  ObjectId old;
  const bool exists = identify_path(path, old);
  // A device (NUL, CON), a pipe or a folder is opened as it stands.
  if ((exists && old.kind != ObjectId::Kind::file) || names_a_pipe(path)) {
    return open_for_writing(path);
  }
  if (!find_full_path(path)) return -1;
  if (names_a_stream(target_path)) return open_for_writing(path);
  int old_fd = -1;
  target_existed = exists;
  if (exists) {
    // An existing file must be writable, as it would be written in place;
    // the source, held shared for reading only, cannot be (EBUSY).
    old_fd = descriptor_for(CreateFileW(target_path, GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                            _O_WRONLY);
    if (old_fd < 0) return -1;
    const HANDLE h = handle_of(old_fd);
    BY_HANDLE_FILE_INFORMATION info;
    // Another hard link would keep the old bytes: written in place. So is a
    // file whose place or times cannot be told.
    if (!GetFileInformationByHandle(h, &info) || info.nNumberOfLinks > 1 ||
        !find_final_path(h) ||
        !GetFileInformationByHandleEx(h, FileBasicInfo, &old_basic, sizeof old_basic)) {
      return old_fd;
    }
  }
  const int fd = create_new_file();
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES) return in_place(old_fd, path);
    if (old_fd >= 0) _close(old_fd);
    errno = error;
    return -1;
  }
  if (old_fd >= 0) _close(old_fd);
  replacing = true;
  return fd;
}

bool replace_destination() {
  if (new_file == INVALID_HANDLE_VALUE) {
    errno = ENOENT;
    return false;
  }
  DWORD console_process = 0;
  if (pipe_ended() && GetConsoleProcessList(&console_process, 1) != 0) {
    WaitForSingleObject(stop_event.load(), STOP_GRACE_MS);
  }
  AcquireSRWLockExclusive(&replacement_lock);
  if (stop_seen.load()) {
    // The stop came first: the old file stays, and the process ends as the
    // stop ends it.
    drop_new_file();
    ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  bool replaced = carry_over_basics() && (!marked_for_deletion || mark_for_deletion(new_file, false));
  if (!replaced) fail_with(GetLastError());
  if (replaced) {
    const Turn turn;
    CloseHandle(new_file);
    new_file = INVALID_HANDLE_VALUE;
    marked_for_deletion = false;
    replaced = move_into_place();
    if (!replaced) {
      const int error = errno;
      DeleteFileW(new_path);
      errno = error;
    }
  } else {
    const int error = errno;
    drop_new_file();
    errno = error;
  }
  ReleaseSRWLockExclusive(&replacement_lock);
  remove_handler();
  return replaced;
}

void discard_new_destination() {
  AcquireSRWLockExclusive(&replacement_lock);
  drop_new_file();
  ReleaseSRWLockExclusive(&replacement_lock);
  remove_handler();
}
