#include "app/diagnostics.h"

#include <cerrno>
#include <cstdint>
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

// A character that prints as nothing, or turns the text around it, so that
// two names would look alike: the soft hyphen, the zero-width spaces and
// joiners, the direction marks, embeddings, overrides and isolates, the
// invisible operators and the byte order mark. `code` is its scalar value.
bool prints_invisibly(std::uint32_t code) {
  return code == 0x00AD || (code >= 0x200B && code <= 0x200F) ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2060 && code <= 0x2064) ||
         (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

// The scalar value of a well-formed sequence of two or three bytes.
std::uint32_t code_of(std::string_view text, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(text[i]) & 0xFFu; };
  if (length == 2) return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
  if (length == 3) return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
  return 0;  // four bytes: past U+FFFF, none of them
}

void escape(std::string& out, unsigned char byte) {
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  out += escaped;
}

bool messages_dropped = false;

}  // namespace

void drop_messages() { messages_dropped = true; }

void report(std::string_view message) {
  if (messages_dropped) return;
  std::string line = "vornik: ";
  line += message;
  line += '\n';
  const int saved = errno;
  if (!write_to_console(2, line)) write_to_standard_error(line.data(), line.size());
  errno = saved;
}

namespace {

bool report_about_named(std::string_view what, const std::string& named, std::string_view why) {
  std::string message(what);
  message += ' ';
  message += named;
  message += ": ";
  message += why;
  report(message);
  return false;
}

}  // namespace

bool report_about(std::string_view what, std::string_view arg, std::string_view why) {
  return report_about_named(what, quoted(arg), why);
}

bool report_about_source(std::string_view what, std::string_view arg, std::string_view why) {
  return report_about_named(what, source_named(arg), why);
}

std::string source_named(std::string_view arg) {
  return arg == "-" ? std::string("standard input") : quoted(arg);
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
    } else if ((byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) ||
               prints_invisibly(code_of(text, length))) {
      // U+0080..U+009F, the C1 controls, and the invisible characters: every
      // byte escaped.
      for (std::size_t i = 0; i < length; ++i) escape(out, static_cast<unsigned char>(text[i]));
      taken = length;
    } else {
      out.append(text.substr(0, length));
      taken = length;
    }
    text.remove_prefix(taken);
  }
  out += '"';
  return out;
}

bool prints_as_is(std::string_view text) {
  std::size_t marks = 0;
  for (const char c : text) {
    marks += c == '"' || (c == '\\' && !backslash_is_separator()) ? 1 : 0;
  }
  return quoted(text).size() == text.size() + marks + 2;
}

std::string error_text(int error) { return system_error_text(error); }
