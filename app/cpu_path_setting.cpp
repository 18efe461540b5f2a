/*
 * Lets an environment variable choose the code path: unset or empty changes nothing, a name that
 * can run here is handed to run_engine(), and other values are reported and return false with the
 * engine untouched.
 */
#include "app/cpu_path_setting.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "app/diagnostics.h"
#include "app/run_engine.h"
#include "core/stages/cpu_path.h"

bool take_cpu_path_setting() {
  const char* const asked = std::getenv(CPU_PATH_VARIABLE);
  if (asked == nullptr || *asked == '\0') return true;
  const std::string variable = std::string(CPU_PATH_VARIABLE) + "=" + quoted(asked);
  for (const CpuPath path : ALL_CPU_PATHS) {
    // The match is exact, so "AVX2" names no path.
    if (std::string_view(asked) != cpu_path_name(path)) continue;
    if (!cpu_can_run(path)) {
      report(variable + " asks for the " + cpu_path_name(path) +
             " path, which this processor or build cannot run; nothing done");
      return false;
    }
    run_engine().use_cpu_path(path);
    return true;
  }
  report(variable + " names no code path: scalar, sse2, avx2, avx512 or neon; nothing done");
  return false;
}
