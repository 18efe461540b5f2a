// The bound a transform's vector additions set on this core: each pass of
// the transform adds 3 vectors for every butterfly of a vector, so its time
// can be no less than those additions at the rate the core's adders take
// independent ones.
#pragma once

#include <cstddef>
#include <string>

#include "core/stages/cpu_path.h"

// The vector additions of one transform on `path` (4224 on AVX-512, 8448 on
// AVX2), or 0 for a path without a bound here.
std::size_t transform_additions(CpuPath path);

// The benchmark of `path`'s additions, "bound/adds_avx512" or
// "bound/adds_avx2"; its time is that of ADDS_PER_ITERATION additions.
std::string adder_benchmark_name(CpuPath path);
inline constexpr std::size_t ADDS_PER_ITERATION = 12 * 256;

// Registers the additions' benchmarks of the paths this processor runs.
void register_adder_bounds();
