// What the Windows files share inside the system layer: a descriptor's
// handle, a descriptor for a handle just opened, and errno set from a
// Windows error, which is kept so that the message can give the system's
// own words for it (system_error_text).
#pragma once

#include <windows.h>

#include <string>

HANDLE handle_of(int fd);

// Windows' error for a folder named where a file is needed
// (ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW-w64's headers do not name).
inline constexpr DWORD FOLDER_NOT_SUPPORTED = 336;

// A descriptor for a handle just opened (binary, kept from other programs as
// the handle is), or -1 with errno set from the last error; the handle is
// closed on failure.
int descriptor_for(HANDLE h, int flags);

// Sets errno to what the C runtime would give for the Windows error, and
// keeps the error for its words. Returns -1.
int fail_with(DWORD error);

// Opening a named pipe's name connects to it, which uses up its server's
// waiting instance: such names are never opened just to look at them.
bool names_a_pipe(const char* path);

bool is_folder(const char* path);

// Noted when a read of a pipe found its writer gone: the source ended
// because the program feeding it did.
void note_pipe_ended();
bool pipe_ended();

// A path as the system is given it: as typed, or, where it is too long for
// the plain form (MAX_PATH) or `always`, in its full "\\?\" form, which no
// length limit stops ("C:name" and ".." resolved as Windows resolves them).
// Empty, with the last error set, when it cannot be made.
std::wstring long_path(const char* path, bool always = false);
