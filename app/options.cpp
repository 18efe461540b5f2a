#include "app/options.h"

#include <map>
#include <string_view>

#include "app/diagnostics.h"
#include "app/text_chars.h"
#include "core/formats/containers.h"
#include "core/stages/gate.h"
#include "system/files.h"

namespace {

// A whole number after an optional sign, in low..high; false for anything
// else. Leading zeros count for nothing ("0009" is 9); past them, more than
// four digits are out of every range.
bool whole_number(std::string_view text, bool signed_text, int low, int high, int& value) {
  bool negative = false;
  if (signed_text && !text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  while (text.size() > 1 && text[0] == '0') text.remove_prefix(1);
  if (text.size() > 4) return false;
  int magnitude = 0;
  for (const char c : text) magnitude = magnitude * 10 + (c - '0');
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

// Leaves `on` as it was when no word matches, so a refused value does not disturb the setting.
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

// Takes one option's value into `line`; false with `problem` set. `spelled`
// is the option as it was written ("-d" or "--distort"), for the message.
using Reader = bool (*)(const char* value, std::string_view spelled, CommandLine& line,
                        std::string& problem);

std::string not_this(std::string_view value) { return ", not " + quoted(value); }

bool read_distort(const char* value, std::string_view spelled, CommandLine& line,
                  std::string& problem) {
  int number = 0;
  if (whole_number(value, false, DISTORT_LOWEST, DISTORT_HIGHEST, number)) {
    line.settings.distort = static_cast<std::int16_t>(number);
    return true;
  }
  problem = std::string(spelled) + " takes a whole number from " +
            std::to_string(DISTORT_LOWEST) + " to " + std::to_string(DISTORT_HIGHEST) +
            not_this(value);
  return false;
}

bool read_click(const char* value, std::string_view spelled, CommandLine& line,
                std::string& problem) {
  if (switch_word(value, line.settings.click)) return true;
  problem = std::string(spelled) + " takes on or off (or yes/no, true/false, 1/0)" +
            not_this(value);
  return false;
}

bool read_bits(const char* value, std::string_view spelled, CommandLine& line,
               std::string& problem) {
  int number = 0;
  if (whole_number(value, false, 8, 16, number) && (number == 8 || number == 16)) {
    line.settings.bits = static_cast<std::uint16_t>(number);
    return true;
  }
  problem = std::string(spelled) + " takes 8 or 16" + not_this(value);
  return false;
}

bool read_gate(const char* value, std::string_view spelled, CommandLine& line,
               std::string& problem) {
  int number = 0;
  if (whole_number(value, true, GATE_LOWEST_DB, GATE_HIGHEST_DB, number)) {
    line.settings.gate = true;
    line.settings.gate_db = static_cast<std::int16_t>(number);
    return true;
  }
  problem = std::string(spelled) + " takes a level in dBFS, a whole number from " +
            std::to_string(GATE_LOWEST_DB) + " to " + std::to_string(GATE_HIGHEST_DB) +
            not_this(value);
  return false;
}

bool read_type(const char* value, std::string_view spelled, CommandLine& line,
               std::string& problem) {
  if (same_word(value, "wav")) {
    line.type = DestType::wav;
    return true;
  }
  if (same_word(value, "raw")) {
    line.type = DestType::raw;
    return true;
  }
  problem = std::string(spelled) + " takes wav or raw" + not_this(value);
  return false;
}

// The folder is only taken here; whether it is one is looked up once every
// option is read.
bool read_target(const char* value, std::string_view, CommandLine& line, std::string&) {
  line.dest = value;
  line.into_folder = true;
  return true;
}

struct Option {
  const char* name;  // without the leading "--"
  char letter;       // the short form's letter, or 0
  Reader read;       // nullptr: the option takes no value
  CommandLine::Kind ends_with;
};

constexpr Option OPTIONS[] = {
    {"distort", 'd', read_distort, CommandLine::Kind::run},
    {"click", 0, read_click, CommandLine::Kind::run},
    {"bits", 'b', read_bits, CommandLine::Kind::run},
    {"gate", 'g', read_gate, CommandLine::Kind::run},
    {"type", 0, read_type, CommandLine::Kind::run},
    {"target-directory", 't', read_target, CommandLine::Kind::run},
    {"help", 'h', nullptr, CommandLine::Kind::help},
    {"version", 'V', nullptr, CommandLine::Kind::version},
};

const Option* find_long(std::string_view name) {
  for (const Option& option : OPTIONS) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

const Option* find_short(char letter) {
  for (const Option& option : OPTIONS) {
    if (option.letter != 0 && letter == option.letter) return &option;
  }
  return nullptr;
}

// "-" and a letter, or "--" and a letter: a word no name may be on an option
// line (the name is given as ./-name instead).
bool looks_like_option(std::string_view word) {
  if (word.size() >= 2 && word[0] == '-' && is_letter(word[1])) return true;
  return word.size() >= 3 && word[0] == '-' && word[1] == '-' && is_letter(word[2]);
}

// An optional sign and digits, nothing else.
bool plain_number(std::string_view word) {
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
  if (word.empty()) return false;
  for (const char c : word) {
    if (!is_digit(c)) return false;
  }
  return true;
}

CommandLine refused(std::string problem) {
  CommandLine line;
  line.kind = CommandLine::Kind::refused;
  line.problem = std::move(problem);
  return line;
}

// A name that is a folder now, and no passed descriptor.
bool is_folder(const char* name) {
  ObjectId id;
  return descriptor_named(name, 1) < 0 && identify_path(name, id) &&
         id.kind == ObjectId::Kind::folder;
}

// A name that is a regular file now, and no passed descriptor.
bool is_file(const char* name) {
  ObjectId id;
  return descriptor_named(name, 0) < 0 && identify_path(name, id) &&
         id.kind == ObjectId::Kind::file;
}

// The source's last name, without separators after it: "" when there is
// none of its own ("/", "." and "..", which are folders in any case).
std::string_view last_name(std::string_view path) {
  const bool backslash = backslash_is_separator();
  const auto separator = [backslash](char c) { return c == '/' || (backslash && c == '\\'); };
  while (path.size() > 1 && separator(path.back())) path.remove_suffix(1);
  std::size_t start = path.size();
  while (start > 0 && !separator(path[start - 1]) && !(backslash && path[start - 1] == ':')) {
    --start;
  }
  const std::string_view name = path.substr(start);
  return name == "." || name == ".." || (name.size() == 1 && separator(name[0])) ? "" : name;
}

// What names one file: the name itself, or on Windows, whose names ignore
// case, the name with its ASCII letters in lower case.
std::string name_key(std::string_view name) {
  std::string key(name);
  if (!backslash_is_separator()) return key;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return key;
}

// Whether the destination as named gets raw samples, for --bits=16.
bool gets_raw(const CommandLine& line, const char* dest) {
  if (line.type != DestType::by_name) return line.type == DestType::raw;
  return !name_is_wav(dest);
}

// The checks that need every name: the folder, each source's own name, and
// 16 bits for a destination that takes them.
CommandLine checked(CommandLine line) {
  if (line.into_folder) {
    if (!is_folder(line.dest)) {
      return refused(quoted(line.dest) + " is not a folder; the results of several sources, "
                     "or of -t FOLDER, go into an existing folder");
    }
    std::map<std::string, const char*> taken;  // each result's name, and its source
    for (const char* source : line.sources) {
      if (descriptor_named(source, 0) >= 0) {
        return refused("source " + quoted(source) + " is " +
                       (std::string_view(source) == "-" ? "standard input" : "a descriptor") +
                       ", which has no name to give its result in the folder " +
                       quoted(line.dest));
      }
      const std::string_view name = last_name(source);
      if (name.empty()) {
        return refused("source " + quoted(source) +
                       " has no name of its own to give its result in the folder");
      }
      const auto [earlier, fresh] = taken.emplace(name_key(name), source);
      if (!fresh) {
        return refused("sources " + quoted(earlier->second) + " and " + quoted(source) +
                       " would both be written to " + quoted(name_in_folder(line.dest, source)));
      }
    }
  }
  if (line.settings.bits == 16 && !line.into_folder && gets_raw(line, line.dest)) {
    return refused(sixteen_bits_refusal(line.dest, false));
  }
  if (line.settings.bits == 16 && line.into_folder) {
    for (const char* source : line.sources) {
      const std::string result = name_in_folder(line.dest, source);
      if (gets_raw(line, result.c_str())) return refused(sixteen_bits_refusal(result, false));
    }
  }
  line.kind = CommandLine::Kind::run;
  return line;
}

// Reads an option's value: glued to it (`glued`, when not empty) or the
// next word. False when there is none.
bool take_value(const char* glued, int argc, const char* const argv[], int& i,
                const char*& value) {
  if (glued != nullptr) {
    value = glued;
    return true;
  }
  if (i + 1 >= argc) return false;
  value = argv[++i];
  return true;
}

CommandLine read_strict(int argc, const char* const argv[]) {
  CommandLine line;
  std::vector<const char*> names;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* const word = argv[i];
    const std::string_view text = word;
    if (options_ended || text == "-" || text.empty() || text[0] != '-') {
      names.push_back(word);
      continue;
    }
    if (text == "--") {
      options_ended = true;
      continue;
    }
    const Option* option = nullptr;
    std::string_view spelled;
    const char* glued = nullptr;
    if (text.substr(0, 2) == "--") {
      const std::size_t equals = text.find('=');
      spelled = text.substr(0, equals);
      option = find_long(spelled.substr(2));
      if (option == nullptr) return refused("unknown option " + quoted(spelled));
      if (equals != std::string_view::npos) glued = word + equals + 1;
      if (option->read == nullptr && glued != nullptr) {
        return refused("option " + std::string(spelled) + " takes no value");
      }
    } else {
      option = find_short(text[1]);
      spelled = text.substr(0, 2);
      // A word that is no option of this command is most likely a name.
      if (option == nullptr || (option->read == nullptr && text.size() > 2)) {
        return refused("unknown option " + quoted(text) + " (a name that starts with '-' is " +
                       "given as " + quoted("./" + std::string(text)) + ")");
      }
      if (text.size() > 2) glued = word + 2;
    }
    if (option->read == nullptr) {
      line.kind = option->ends_with;
      return line;
    }
    const char* value = nullptr;
    if (!take_value(glued, argc, argv, i, value)) {
      return refused("option " + std::string(spelled) + " needs a value");
    }
    std::string problem;
    if (!option->read(value, spelled, line, problem)) return refused(problem);
  }
  if (line.into_folder) {
    if (names.empty()) {
      return refused("a source is needed for the folder " + quoted(line.dest));
    }
    line.sources = names;
    return checked(line);
  }
  if (names.size() < 2) {
    return refused(names.empty() ? "a source and a destination are needed"
                                 : "a destination is needed after the source");
  }
  line.dest = names.back();
  names.pop_back();
  line.sources = names;
  line.into_folder = names.size() > 1 || is_folder(line.dest);
  return checked(line);
}

}  // namespace

bool is_option_word(const char* word) {
  const std::string_view text = word;
  if (text == "--") return true;
  if (text.substr(0, 2) == "--") {
    const Option* option = find_long(text.substr(2, text.find('=') - 2));
    return option != nullptr;
  }
  if (text.size() < 2 || text[0] != '-') return false;
  const Option* option = find_short(text[1]);
  if (option == nullptr) return false;
  if (text.size() == 2) return true;
  // A value glued to a letter counts only where it is one the option takes
  // ("-d4", "-g-40"), so that a name such as "-data.raw" or "-take1.wav" in
  // the six-argument form stays a name. A folder is no such value.
  if (option->read == nullptr || option->read == read_target) return false;
  CommandLine scratch;
  std::string problem;
  return option->read(word + 2, "", scratch, problem);
}

CommandLine read_command_line(int argc, const char* const argv[]) {
  bool known_option = false;
  bool option_like = false;
  for (int i = 1; i < argc; ++i) {
    known_option = known_option || is_option_word(argv[i]);
    option_like = option_like || looks_like_option(argv[i]) || std::string_view(argv[i]) == "--";
  }
  const int count = argc - 1;
  CommandLine line;
  // Five sources and a folder are six words too (samples/*.raw samples-vornik/
  // when there are five samples); read as the six-argument form they would
  // write the first sample over the second. So six words whose last is a
  // folder and whose third to fifth are files, not all four of them numbers,
  // are five sources into that folder.
  const bool five_into_folder =
      count == 6 && is_folder(argv[6]) && is_file(argv[3]) && is_file(argv[4]) &&
      is_file(argv[5]) &&
      !(plain_number(argv[3]) && plain_number(argv[4]) && plain_number(argv[5]) &&
        plain_number(argv[6]));
  if (count == 6 && !known_option && !five_into_folder) {
    line.kind = CommandLine::Kind::run;
    line.sources = {argv[1]};
    line.dest = argv[2];
    line.six_arguments = true;
    return line;
  }
  if (option_like || known_option) return read_strict(argc, argv);
  if (count == 2 || (count > 2 && is_folder(argv[count]))) {
    line.sources.assign(argv + 1, argv + count);
    line.dest = argv[count];
    line.into_folder = count > 2 || is_folder(line.dest);
    return checked(line);
  }
  return line;
}

std::string name_in_folder(std::string_view folder, std::string_view source) {
  std::string path(folder);
  // On Windows "D:" alone is the drive's current folder, which takes the
  // name as it stands.
  const bool ends_in_separator =
      !path.empty() && (path.back() == '/' || (backslash_is_separator() &&
                                              (path.back() == '\\' || path.back() == ':')));
  if (!path.empty() && !ends_in_separator) path += backslash_is_separator() ? '\\' : '/';
  return path + std::string(last_name(source));
}

std::string sixteen_bits_refusal(std::string_view dest, bool descriptor) {
  return "--bits=16 needs a WAV destination (a name ending in .wav or .wave, or --type=wav); " +
         quoted(dest) +
         (descriptor ? " is a descriptor, which gets raw 8-bit samples"
                     : " gets raw 8-bit samples");
}
