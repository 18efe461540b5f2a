// The code path a user forces with VORNIK_CPU_PATH, for comparing the paths'
// speed, running every path through the whole command, and saying in a bug
// report which path ran. Every path gives the same bytes.
#pragma once

// The variable's name.
inline constexpr const char* CPU_PATH_VARIABLE = "VORNIK_CPU_PATH";

// Reads VORNIK_CPU_PATH and makes the path it names ("scalar", "sse2",
// "avx2", "avx512" or "neon") the one the stages run; unset or empty leaves
// the fastest path this processor has. A name that is no path, or a path
// that this build or processor cannot run, is reported and gives false, and
// nothing is run. cpu_path_name(cpu_path()) then names the path that runs.
bool take_cpu_path_setting();
