// Complex Fourier transform of the 2048 values in work_buf, in place.
//
// With x before the call and X after it, for k = 0..2047:
//   X[k] = sum over t of x[t] * e^(+2*pi*i * direction * t * k / 2048).
// Neither direction scales: forward then inverse returns the input times 2048.
// Radix-2, decimation in time: bit reversal, then 11 butterfly passes whose
// twiddle factors come from a recurrence seeded by two sines per pass, walked
// once per process into a table (core/shared/twiddles.h). Every stored value and
// every operation is single precision, in the same order on every code path
// (core/vector/), so the result is bit-identical on all of them. No
// allocation, and nothing of the data is kept from one call to the next.
#pragma once

#include <cstdint>

#include "core/shared/buffers.h"
#include "core/vector/vector_stages.h"

// direction is +1 (forward, as the spectral stage uses it) or -1 (inverse);
// `stages` is the code path that runs it.
void transform(const PathStages& stages, WorkBuf& work_buf, std::int16_t direction);
