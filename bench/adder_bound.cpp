#include "bench/adder_bound.h"

#include <benchmark/benchmark.h>

#include <bit>

#include "core/shared/buffers.h"

#if defined(__x86_64__)
namespace {

// Twelve chains of additions, more than the adders' latency times their
// number, so every cycle has additions ready; nothing lets the compiler
// fold them, as float addition does not associate.
constexpr int CHAINS = 12;
constexpr int ROUNDS = static_cast<int>(ADDS_PER_ITERATION) / CHAINS;
static_assert(ROUNDS * CHAINS == ADDS_PER_ITERATION,
              "each iteration must time exactly ADDS_PER_ITERATION additions");

typedef float Floats16 __attribute__((vector_size(64)));
typedef float Floats8 __attribute__((vector_size(32)));

template <typename Vector>
[[gnu::always_inline]] inline void add_chains(benchmark::State& state) {
  Vector chain[CHAINS];
  for (int c = 0; c < CHAINS; ++c) {
    for (std::size_t lane = 0; lane < sizeof(Vector) / sizeof(float); ++lane) {
      chain[c][lane] = static_cast<float>(c);
    }
  }
  for (auto _ : state) {
    for (int r = 0; r < ROUNDS; ++r) {
      for (int c = 0; c < CHAINS; ++c) chain[c] += 0.5f;
    }
  }
  benchmark::DoNotOptimize(chain);
}

__attribute__((target("avx512f"))) void adds_avx512(benchmark::State& state) {
  add_chains<Floats16>(state);
}

__attribute__((target("avx2"))) void adds_avx2(benchmark::State& state) {
  add_chains<Floats8>(state);
}

}  // namespace
#endif

std::size_t transform_additions(CpuPath path) {
  // Complex values a vector holds: half its floats.
  std::size_t values = 0;
  if (path == CpuPath::avx512) values = 8;
  if (path == CpuPath::avx2) values = 4;
  if (values == 0) return 0;
  // A pass for each doubling of the span, up to all POINTS values.
  constexpr std::size_t PASSES = std::countr_zero(POINTS);
  return PASSES * (POINTS / 2 / values) * 3;
}

std::string adder_benchmark_name(CpuPath path) {
  return std::string("bound/adds_") + cpu_path_name(path);
}

void register_adder_bounds() {
#if defined(__x86_64__)
  if (cpu_can_run(CpuPath::avx2)) {
    benchmark::RegisterBenchmark(adder_benchmark_name(CpuPath::avx2).c_str(), adds_avx2);
  }
  if (cpu_can_run(CpuPath::avx512)) {
    benchmark::RegisterBenchmark(adder_benchmark_name(CpuPath::avx512).c_str(), adds_avx512);
  }
#endif
}
