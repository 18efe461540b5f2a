// Checks the numeric argument reader and the clamps against a plain
// reference: digits summed modulo 2^16 (the low 16 bits of a 32-bit sum that
// wraps are the same), negated in the same ring, read as a signed value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/arguments.h"
#include "app/run_engine.h"
#include "core/shared/buffers.h"

namespace {

int reference_number(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::string(" \t\n\v\f\r").find(text[i]) != std::string::npos) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long low16 = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    low16 = (low16 * 10 + (text[i] - '0')) % 65536;
  }
  if (negative) low16 = (65536 - low16) % 65536;
  return low16 >= 32768 ? static_cast<int>(low16 - 65536) : static_cast<int>(low16);
}

// The value of text that is only an optional sign and digits, exactly as
// written (far beyond 16 bits counts as 100000); -1000000 for other text.
long written_value(const std::string& text) {
  std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  if (i == text.size()) return -1000000;
  long value = 0;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return -1000000;
    value = value * 10 + (text[k] - '0');
    if (value > 100000) value = 100000;
  }
  return text[0] == '-' ? -value : value;
}

int reference_clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

void expect(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An argument is a C string: it ends at the first NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string arg = text.substr(0, text.find('\0'));
  const int number = reference_number(arg);
  expect(parse_number(arg.c_str()) == number);

  // Whatever the text, the warning is one line that names the setting and
  // ends with the value used; no warning means the text was that number.
  const SettingRule rules[] = {{"cutoff", 100, 1000, false},
                               {"resonance", 1, 64, false},
                               {"distort", 1, 32, false},
                               {"click", INT16_MIN, INT16_MAX, true}};
  for (const SettingRule& rule : rules) {
    const SettingReading reading = read_setting(arg.c_str(), rule);
    const int used = reference_clamp(number, rule.low, rule.high);
    expect(reading.value == used);
    if (reading.warning.empty()) {
      expect(written_value(arg) == used);
      continue;
    }
    std::string ending = std::to_string(used);
    if (rule.is_switch) ending += used != 0 ? " (on)" : " (off)";
    expect(reading.warning.rfind(std::string(rule.name) + " ", 0) == 0);
    expect(reading.warning.size() > ending.size() &&
           reading.warning.compare(reading.warning.size() - ending.size(), ending.size(),
                                   ending) == 0);
    expect(reading.warning.find_first_of("\n\r") == std::string::npos);
  }

  parse_settings(arg.c_str(), arg.c_str(), arg.c_str(), arg.c_str());
  const RunSettings& in_force = run_engine().settings;
  expect(in_force.cutoff == reference_clamp(number, 100, 1000));
  expect(in_force.resonance == reference_clamp(number, 1, 64));
  expect(in_force.distort == reference_clamp(number, 1, 32));
  expect(in_force.click == number);
  return 0;
}
