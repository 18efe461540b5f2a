#include "system/console.h"

#include <io.h>
#include <windows.h>

#include <string>

#include "system/utf16_windows.h"

bool write_to_console(int fd, std::string_view text) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  // Only a console has a console mode; a file, a pipe or NUL has none.
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return false;
  const std::wstring characters = widen(text);
  DWORD written = 0;
  return WriteConsoleW(h, characters.data(), static_cast<DWORD>(characters.size()), &written,
                       nullptr) != 0;
}
