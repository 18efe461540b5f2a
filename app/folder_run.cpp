#include "app/folder_run.h"

#include <string>
#include <vector>

#include "app/diagnostics.h"
#include "app/ends.h"
#include "app/exit_status.h"
#include "app/run.h"
#include "system/files.h"

namespace {

// The first source that a result would overwrite, as the path names it
// now, or nullptr. Each run checks its own source again as it opens it.
const char* source_under(const std::string& result, const std::vector<const char*>& sources) {
  ObjectId there;
  if (!identify_path(result.c_str(), there)) return nullptr;
  for (const char* source : sources) {
    ObjectId id;
    if (identify_path(source, id) && must_differ(there, id)) return source;
  }
  return nullptr;
}

}  // namespace

int run_into_folder(const CommandLine& line) {
  std::vector<std::string> results;
  for (const char* source : line.sources) {
    results.push_back(name_in_folder(line.dest, source));
    if (const char* under = source_under(results.back(), line.sources); under != nullptr) {
      report("the result of " + quoted(source) + ", " + quoted(results.back()) +
             ", would replace the source " + quoted(under) + "; nothing written");
      return STATUS_FAILED;
    }
  }
  bool all_done = true;
  for (std::size_t i = 0; i < line.sources.size(); ++i) {
    all_done = run_file(line, nullptr, line.sources[i], results[i].c_str()) == 0 && all_done;
  }
  return all_done ? 0 : STATUS_FAILED;
}
