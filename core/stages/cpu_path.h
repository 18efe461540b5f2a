// Which code the hot stages run: their plain scalar loops or a vector version
// of them (core/vector/). Chosen once when the program starts; every path
// gives the same bytes.
#pragma once

#include "core/vector/vector_stages.h"

// Every path, the scalar one first.
inline constexpr CpuPath ALL_CPU_PATHS[] = {CpuPath::scalar, CpuPath::sse2, CpuPath::avx2,
                                            CpuPath::avx512, CpuPath::neon};

// "scalar", "sse2", "avx2", "avx512" or "neon".
const char* cpu_path_name(CpuPath path);

// True when this build and this processor can run `path`. AVX2 and AVX-512
// also need the system to save their registers (XGETBV), not only the
// processor to have the instructions (CPUID).
bool cpu_can_run(CpuPath path);

// The fastest path that cpu_can_run: AVX-512 or else AVX2 where the processor
// and the system support it, SSE2 on every other x86-64 processor, NEON on
// every ARM64 one (it is part of the architecture), scalar elsewhere and in a
// VORNIK_SCALAR build.
CpuPath best_cpu_path();

// The path the stages run; best_cpu_path() until use_cpu_path changes it.
CpuPath cpu_path();

// Forces a path, for tests and benchmarks. `path` must be one cpu_can_run.
void use_cpu_path(CpuPath path);

// The table of the path that runs, chosen once when the program starts and
// again only by use_cpu_path.
const PathStages& path_stages();
