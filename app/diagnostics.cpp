#include "app/diagnostics.h"

#include <cerrno>
#include <cstdio>

#include "system/console.h"
#include "system/files.h"

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0
// when it does not start with one: no overlong form, no surrogate, nothing
// past U+10FFFF.
std::size_t utf8_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

void escape(std::string& out, unsigned char byte) {
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  out += escaped;
}

}  // namespace

void report(std::string_view message) {
  std::string line = "vornik: ";
  line += message;
  line += '\n';
  const int saved = errno;
  if (!write_to_console(2, line)) write_to_standard_error(line.data(), line.size());
  errno = saved;
}

bool report_about(std::string_view what, std::string_view arg, std::string_view why) {
  std::string message(what);
  message += ' ';
  message += quoted(arg);
  message += ": ";
  message += why;
  report(message);
  return false;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    std::size_t taken = 1;
    if (byte == '"' || (byte == '\\' && !backslash_is_separator())) {
      out += '\\';
      out += text[0];
    } else if (byte < 0x20 || byte == 0x7f) {
      escape(out, byte);
    } else if (byte < 0x80) {
      out += text[0];
    } else if (const std::size_t length = utf8_length(text); length == 0) {
      escape(out, byte);
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
      // U+0080..U+009F, the C1 controls: both bytes escaped.
      escape(out, byte);
      escape(out, static_cast<unsigned char>(text[1]));
      taken = 2;
    } else {
      out.append(text.substr(0, length));
      taken = length;
    }
    text.remove_prefix(taken);
  }
  out += '"';
  return out;
}

std::string error_text(int error) { return system_error_text(error); }
