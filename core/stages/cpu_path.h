// Which code the hot stages run: their plain scalar loops or a vector version
// of them (core/vector/). Every path gives the same bytes; an engine runs the
// best one this processor has unless its caller names another.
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
// VORNIK_SCALAR build. The processor is asked once per process.
CpuPath best_cpu_path();

// The stage table of `path`, which must be one cpu_can_run.
const PathStages& stages_of(CpuPath path);
