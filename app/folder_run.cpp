#include "app/folder_run.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/diagnostics.h"
#include "app/ends.h"
#include "app/exit_status.h"
#include "app/run.h"
#include "system/files.h"

namespace {

// The sources by what they are, so that a result's object is looked up once
// rather than against every source.
using Objects = std::map<std::pair<std::uint64_t, std::uint64_t>,
                         std::vector<std::pair<ObjectId, const char*>>>;

Objects sources_by_object(const std::vector<const char*>& sources) {
  Objects objects;
  for (const char* source : sources) {
    ObjectId id;
    if (identify_path(source, id) && id.known) {
      objects[{id.volume, id.index}].emplace_back(id, source);
    }
  }
  return objects;
}

// The source that a result would overwrite, as the paths name them now, or
// nullptr. Each run checks its own source again as it opens it.
const char* source_under(const std::string& result, const Objects& sources) {
  ObjectId there;
  if (!identify_path(result.c_str(), there) || !there.known) return nullptr;
  const auto found = sources.find({there.volume, there.index});
  if (found == sources.end()) return nullptr;
  for (const auto& [id, source] : found->second) {
    if (must_differ(there, id)) return source;
  }
  return nullptr;
}

}  // namespace

int run_into_folder(const CommandLine& line) {
  const Objects sources = sources_by_object(line.sources);
  std::vector<std::string> results;
  for (const char* source : line.sources) {
    results.push_back(name_in_folder(line.dest, source));
    if (const char* under = source_under(results.back(), sources); under != nullptr) {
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
