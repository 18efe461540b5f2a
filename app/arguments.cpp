/*
 * Turns four argument texts into 16-bit settings in run_engine().settings, with a warning wherever
 * the number used is not simply the one written. Each text is scanned twice: parse_number computes
 * the wrapped value, and shape_of judges how the text was written, which that value can no longer
 * show. read_setting clamps the first and words its warning from the second. parse_settings stores
 * and reports in argument order, so a bad text gives a warning and not a failure.
 */
#include "app/arguments.h"

#include <algorithm>

#include "app/diagnostics.h"
#include "app/run_engine.h"
#include "app/text_chars.h"
#include "core/shared/buffers.h"

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What the text looks like, apart from the value parse_number gives it.
struct TextShape {
  bool has_digits;  // any digit after the blanks and the sign
  bool plain;       // an optional sign and digits, nothing else
  bool fits;        // the number written lies in -32768..32767
};

TextShape shape_of(const char* text) {
  const char* at = text;
  while (is_blank(*at)) ++at;
  const bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  const char* digits = at;
  // The magnitude only needs telling apart from 32768; stop growing past it.
  std::uint32_t magnitude = 0;
  for (; is_digit(*at); ++at) {
    // Uncapped, a long number could wrap back into range: 4294967297 would end as 1. From the cap,
    // the next step gives at most 1000009, so the product cannot overflow.
    magnitude = std::min<std::uint32_t>(magnitude * 10u + static_cast<std::uint32_t>(*at - '0'),
                                        100000u);
  }
  const bool has_digits = at != digits;
  const bool no_blanks = !is_blank(*text);
  // The negative side reaches one further: -32768 fits, 32768 does not. Without digits the
  // magnitude is 0 and counts as fitting, so callers must test plain first.
  return {has_digits, has_digits && no_blanks && *at == '\0',
          magnitude <= (negative ? 32768u : 32767u)};
}

std::string on_or_off(std::int16_t value) { return value != 0 ? " (on)" : " (off)"; }

}  // namespace

std::int16_t parse_number(const char* text) {
  while (is_blank(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  std::uint32_t value = 0;  // unsigned, so overflow wraps modulo 2^32
  for (; is_digit(*text); ++text) {
    value = value * 10u + static_cast<std::uint32_t>(*text - '0');
  }
  if (negative) value = 0u - value;
  // 40000 becomes -25536, and 65537 becomes 1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

SettingReading read_setting(const char* text, const SettingRule& rule) {
  const std::int16_t number = parse_number(text);
  const std::int16_t value = std::clamp(number, rule.low, rule.high);
  const TextShape shape = shape_of(text);

  std::string warning = rule.name;
  warning += ' ';
  if (!shape.plain) {
    warning += quoted(text);
    warning += shape.has_digits ? " is not a plain number" : " is not a number";
  } else if (!shape.fits) {
    // No quoting needed: a plain text holds only a sign and digits.
    warning += text;
    warning += " does not fit in 16 bits";
  } else if (value == number) {
    // Drops the name already put into warning, since an empty one means there is nothing to tell.
    return {value, {}};
  }

  // With a range of 1 to 64, 70000 wraps to 4464 and reads "70000 does not fit in 16 bits; reading
  // it as 4464, which is above 64; using 64".
  if (!shape.plain || !shape.fits) {
    warning += "; reading it as " + std::to_string(number);
    if (value != number) warning += ", which";
  } else {
    warning += text;  // a plain number in 16 bits, only clamped
  }
  if (value != number) {
    warning += value > number ? " is below " : " is above ";
    warning += std::to_string(value) + "; using " + std::to_string(value);
  }
  if (rule.is_switch) warning += on_or_off(value);
  return {value, warning};
}

void parse_settings(const char* cutoff_arg, const char* resonance_arg, const char* distort_arg,
                    const char* click_arg) {
  RunSettings& in_force = run_engine().settings;
  const struct {
    const char* text;
    SettingRule rule;
    std::int16_t& setting;
  } settings[] = {
      {cutoff_arg, {"cutoff", CUTOFF_LOWEST, CUTOFF_HIGHEST, false}, in_force.cutoff},
      {resonance_arg, {"resonance", RESONANCE_LOWEST, RESONANCE_HIGHEST, false},
       in_force.resonance},
      {distort_arg, {"distort", DISTORT_LOWEST, DISTORT_HIGHEST, false}, in_force.distort},
      {click_arg, {"click", INT16_MIN, INT16_MAX, true}, in_force.click},
  };
  for (const auto& s : settings) {
    const SettingReading reading = read_setting(s.text, s.rule);
    // The member is a reference, so this writes the engine's own field although s is const.
    s.setting = reading.value;
    if (!reading.warning.empty()) report(reading.warning);
  }
}
