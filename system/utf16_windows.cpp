/*
 * Converts text between UTF-8 and UTF-16 by calling the Windows conversion twice: once without a
 * buffer to learn the length, then again to fill a string of that size.
 */
#include "system/utf16_windows.h"

#include <windows.h>

std::wstring widen(std::string_view utf8) {
  // Windows fails a conversion of zero length, so empty text returns early.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring utf16(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, utf16.data(), length);
  return utf16;
}

bool narrow(std::wstring_view utf16, std::string& utf8) {
  utf8.clear();
  if (utf16.empty()) return true;
  const int size = static_cast<int>(utf16.size());
  // The strict conversion fails on an unpaired surrogate; the plain one then
  // gives the text with U+FFFD in its place.
  const bool whole = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size,
                                         nullptr, 0, nullptr, nullptr) > 0;
  // Measured again without the strict flag, because the strict call gives 0 for an unpaired
  // surrogate.
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr,
                                         nullptr);
  utf8.assign(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
  return whole;
}
