// Which code the hot stages run: the plain scalar reference or a vector
// version of it. Every path does the same float operations on the same values,
// so all of them give bit-identical results; the choice only changes speed.
#pragma once

// The x86-64 vector paths exist unless the build asks for scalar code only.
#if defined(__x86_64__) && !defined(VORNIK_SCALAR)
#define VORNIK_X86_PATHS 1
#endif

enum class CpuPath { scalar, sse2, avx2 };

// True when this build and this processor can run `path`.
bool cpu_can_run(CpuPath path);

// The fastest path that cpu_can_run: AVX2 where the processor has it, SSE2 on
// every other x86-64 processor, scalar elsewhere and in a VORNIK_SCALAR build.
CpuPath best_cpu_path();

// The path the stages run; best_cpu_path() until use_cpu_path changes it.
CpuPath cpu_path();

// Forces a path, for tests and benchmarks. `path` must be one cpu_can_run.
void use_cpu_path(CpuPath path);
