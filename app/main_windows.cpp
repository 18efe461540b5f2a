// The entry point on Windows. The system gives the arguments as UTF-16,
// which holds any name a user can type; the narrow argv of main would be in
// the code page, where a name outside it becomes "?" and a look-alike such
// as a fullwidth x becomes a plain x, naming another file. The command takes
// them as UTF-8, as on every other system.
#include <string>
#include <vector>

#include "app/diagnostics.h"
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
  // so U+FFFD does there (a strict option then refuses it). The two names
  // are found as the run finds them, in either form; with a wrong argument
  // count the banner comes first, as always.
  const CommandLine line = read_command_line(argc, pointers.data());
  if (line.kind == CommandLine::Kind::run) {
    const char* const what[] = {"source", "destination"};
    const int at[] = {line.source_at, line.dest_at};
    for (int i = 0; i < 2; ++i) {
      if (whole[at[i]]) continue;
      report(std::string("cannot open ") + what[i] + " " + quoted(args[at[i]]) +
             ": the name holds an unpaired UTF-16 surrogate, which is not text; nothing opened");
      return STATUS_FAILED;
    }
  }
  return run_command(argc, pointers.data());
}
