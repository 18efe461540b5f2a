#include "app/options.h"

#include <cstring>
#include <string_view>

#include "app/diagnostics.h"
#include "core/formats/containers.h"
#include "core/stages/gate.h"
#include "system/opened_name.h"

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A whole number of at most four digits after an optional sign, in
// low..high; false for anything else.
bool whole_number(std::string_view text, bool signed_text, int low, int high, int& value) {
  bool negative = false;
  if (signed_text && !text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 4) return false;
  int magnitude = 0;
  for (const char c : text) {
    if (!is_digit(c)) return false;
    magnitude = magnitude * 10 + (c - '0');
  }
  value = negative ? -magnitude : magnitude;
  return value >= low && value <= high;
}

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool switch_word(std::string_view text, bool& on) {
  static constexpr const char* on_words[] = {"on", "yes", "true", "1"};
  static constexpr const char* off_words[] = {"off", "no", "false", "0"};
  for (const char* w : on_words) {
    if (same_word(text, w)) return on = true;
  }
  for (const char* w : off_words) {
    if (same_word(text, w)) {
      on = false;
      return true;
    }
  }
  return false;
}

// Takes one option's value into `settings`; false with `problem` set.
using Reader = bool (*)(std::string_view value, Settings& settings, std::string& problem);

std::string not_this(std::string_view value) { return ", not " + quoted(value); }

bool read_distort(std::string_view value, Settings& settings, std::string& problem) {
  int number = 0;
  if (whole_number(value, false, 1, 32, number)) {
    settings.distort = static_cast<std::int16_t>(number);
    return true;
  }
  problem = "--distort takes a whole number from 1 to 32" + not_this(value);
  return false;
}

bool read_click(std::string_view value, Settings& settings, std::string& problem) {
  if (switch_word(value, settings.click)) return true;
  problem = "--click takes on or off (or yes/no, true/false, 1/0)" + not_this(value);
  return false;
}

bool read_bits(std::string_view value, Settings& settings, std::string& problem) {
  int number = 0;
  if (whole_number(value, false, 8, 16, number) && (number == 8 || number == 16)) {
    settings.bits = static_cast<std::uint16_t>(number);
    return true;
  }
  problem = "--bits takes 8 or 16" + not_this(value);
  return false;
}

bool read_gate(std::string_view value, Settings& settings, std::string& problem) {
  int number = 0;
  if (whole_number(value, true, GATE_LOWEST_DB, GATE_HIGHEST_DB, number)) {
    settings.gate = true;
    settings.gate_db = static_cast<std::int16_t>(number);
    return true;
  }
  problem = "--gate takes a level in dBFS, a whole number from " + std::to_string(GATE_LOWEST_DB) +
            " to " + std::to_string(GATE_HIGHEST_DB) + not_this(value);
  return false;
}

struct Option {
  const char* name;  // without the leading "--"
  Reader read;       // nullptr: the option takes no value
  CommandLine::Kind ends_with;
};

constexpr Option OPTIONS[] = {
    {"distort", read_distort, CommandLine::Kind::run},
    {"click", read_click, CommandLine::Kind::run},
    {"bits", read_bits, CommandLine::Kind::run},
    {"gate", read_gate, CommandLine::Kind::run},
    {"help", nullptr, CommandLine::Kind::help},
    {"version", nullptr, CommandLine::Kind::version},
};

const Option* find_option(std::string_view name) {
  for (const Option& option : OPTIONS) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

CommandLine refused(std::string problem) {
  CommandLine line;
  line.kind = CommandLine::Kind::refused;
  line.problem = std::move(problem);
  return line;
}

CommandLine read_strict(int argc, const char* const argv[]) {
  CommandLine line;
  int names = 0;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (options_ended || word == "-" || word.empty() || word[0] != '-') {
      if (++names > 2) {
        return refused("one source and one destination are taken; " + quoted(word) +
                       " would be a third name");
      }
      (names == 1 ? line.source_at : line.dest_at) = i;
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    if (word.substr(0, 2) != "--") {
      return refused("unknown option " + quoted(word) + " (a name that starts with '-' is " +
                     "given as " + quoted("./" + std::string(word)) + ")");
    }
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(2, equals == std::string_view::npos ? word.npos
                                                                                : equals - 2);
    const Option* option = find_option(name);
    if (option == nullptr) return refused("unknown option " + quoted(word.substr(0, equals)));
    if (option->read == nullptr) {
      if (equals != std::string_view::npos) {
        return refused("option --" + std::string(name) + " takes no value");
      }
      line.kind = option->ends_with;
      return line;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return refused("option --" + std::string(name) + " needs a value");
    }
    std::string problem;
    if (!option->read(value, line.settings, problem)) return refused(problem);
  }
  if (names < 2) {
    return refused(names == 0 ? "a source and a destination are needed"
                              : "a destination is needed after the source");
  }
  if (line.settings.bits == 16 && !name_is_wav(name_as_opened(argv[line.dest_at]).c_str())) {
    return refused("--bits=16 needs a WAV destination, a name ending in .wav; " +
                   quoted(argv[line.dest_at]) + " gets raw 8-bit samples");
  }
  line.kind = CommandLine::Kind::run;
  return line;
}

}  // namespace

bool is_option_word(const char* word) {
  return word[0] == '-' && word[1] == '-' && (word[2] == '\0' || is_letter(word[2]));
}

CommandLine read_command_line(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (is_option_word(argv[i])) return read_strict(argc, argv);
  }
  CommandLine line;
  if (argc - 1 == 2 || argc - 1 == 6) {
    line.kind = CommandLine::Kind::run;
    line.source_at = 1;
    line.dest_at = 2;
    line.six_arguments = argc - 1 == 6;
  }
  return line;
}
