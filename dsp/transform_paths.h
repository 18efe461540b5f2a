// The code paths behind transform(); each gives bit-identical results.
#pragma once

#include <cstdint>

// The plain reference: bit_reverse, then each pass one butterfly at a time.
void transform_scalar(std::int16_t direction);

// Vector paths: the bit reversal by tiles, fused with the passes shorter than
// a vector; then two passes per sweep over work_buf, several butterflies per
// instruction. The twiddles are walked into a stack array beside all of it.
// Only where cpu_can_run says so.
void transform_sse2(std::int16_t direction);
void transform_avx2(std::int16_t direction);
