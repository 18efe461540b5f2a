// The entry point on Windows. The system gives the arguments as UTF-16,
// which holds any name a user can type; the narrow argv of main would be in
// the code page, where a name outside it becomes "?" and a look-alike such
// as a fullwidth x becomes a plain x, naming another file. The command takes
// them as UTF-8, as on every other system.
#include <string>
#include <utility>
#include <vector>

#include "app/diagnostics.h"
#include "app/exit_status.h"
#include "app/options.h"
#include "app/run.h"
#include "system/utf16_windows.h"

int wmain(int argc, wchar_t* argv[]) {
  std::vector<std::string> args(static_cast<std::size_t>(argc));
  std::vector<bool> whole(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) whole[i] = narrow(argv[i], args[i]);
  std::vector<const char*> pointers;
  for (const std::string& arg : args) pointers.push_back(arg.c_str());
  pointers.push_back(nullptr);
  // A name that UTF-8 cannot carry is refused rather than opened as some
  // neighbour; the settings and options are only read as numbers and words,
  // so U+FFFD does there (a strict option then refuses it). The names are
  // found as the run finds them, in any form; with a wrong argument count
  // the banner comes first, as always.
  const CommandLine line = read_command_line(argc, pointers.data());
  if (line.kind == CommandLine::Kind::run) {
    std::vector<std::pair<const char*, const char*>> names;
    for (const char* source : line.sources) names.emplace_back("source", source);
    names.emplace_back(line.into_folder ? "folder" : "destination", line.dest);
    for (const auto& [what, name] : names) {
      for (int i = 1; i < argc; ++i) {
        // The name is a word of its own, or the rest of one (-tFOLDER).
        const char* word = pointers[static_cast<std::size_t>(i)];
        if (whole[i] || name < word || name > word + args[i].size()) continue;
        report(std::string("cannot open ") + what + " " + quoted(name) +
               ": the name holds an unpaired UTF-16 surrogate, which is not text; nothing "
               "opened");
        return STATUS_FAILED;
      }
    }
  }
  return run_command(argc, pointers.data());
}
