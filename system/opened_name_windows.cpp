#include "system/opened_name.h"

#include <windows.h>

#include "system/utf16_windows.h"

// The full path Windows makes of a name is the one it opens: the dots and
// spaces that end the last name are gone (unless the path ends in a
// separator), and "." and ".." are resolved. A name in the "\\?\" form is
// left as Windows leaves it when it opens one: as it is, trailing dots and
// all (wine drops them there too, and its full path says so). Where no full
// path can be made, the name is taken as typed, and opening it fails as it
// does.
std::string name_as_opened(const char* path) {
  const std::wstring typed = widen(path);
  const DWORD room = GetFullPathNameW(typed.c_str(), 0, nullptr, nullptr);
  if (room == 0) return path;
  std::wstring full(room, L'\0');
  const DWORD length = GetFullPathNameW(typed.c_str(), room, full.data(), nullptr);
  if (length == 0 || length >= room) return path;
  full.resize(length);
  std::string opened;
  if (!narrow(full, opened)) return path;
  return opened;
}
