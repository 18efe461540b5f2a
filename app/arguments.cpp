#include "app/arguments.h"

#include <algorithm>

#include "dsp/buffers.h"

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::int16_t parse_clamped(const char* text, std::int16_t low, std::int16_t high) {
  return std::clamp(parse_number(text), low, high);
}

}  // namespace

std::int16_t parse_number(const char* text) {
  while (is_blank(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  std::uint32_t value = 0;  // unsigned, so overflow wraps modulo 2^32
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10u + static_cast<std::uint32_t>(*text - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

void parse_settings(const char* cutoff_arg, const char* resonance_arg, const char* distort_arg,
                    const char* click_arg) {
  cutoff = parse_clamped(cutoff_arg, 100, 1000);
  resonance = parse_clamped(resonance_arg, 1, 64);
  distort = parse_clamped(distort_arg, 1, 32);
  click = parse_number(click_arg);
}
