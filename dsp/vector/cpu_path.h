// Which code the hot stages run: the plain scalar code of dsp/ or a vector
// version of it. Every path does the same float operations on the same values,
// so all of them give bit-identical results; the choice only changes speed.
#pragma once

#include <cstdint>

// The vector paths a build has: none in a VORNIK_SCALAR build; SSE2, AVX2 and
// AVX-512 on x86-64; NEON on little-endian ARM64.
#if !defined(VORNIK_SCALAR) && defined(__x86_64__)
#define VORNIK_X86_PATHS 1
#endif
#if !defined(VORNIK_SCALAR) && defined(__aarch64__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VORNIK_NEON_PATH 1
#endif
#if defined(VORNIK_X86_PATHS) || defined(VORNIK_NEON_PATH)
#define VORNIK_VECTOR_PATHS 1
#endif

enum class CpuPath { scalar, sse2, avx2, avx512, neon };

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

// The hot inner loops of the stages, as one path runs them (the table of
// each path is in dsp/vector/stages.h, with what each entry replaces).
struct PathStages {
  void (*transform)(std::int16_t direction);
  float (*block_peak)();
  void (*divide_block)(float divisor);
  void (*pack_block)();
  void (*unpack_block)();
};

// The table of the path that runs, chosen once when the program starts and
// again only by use_cpu_path.
const PathStages& path_stages();
