// The code paths behind transform(); each gives bit-identical results.
#pragma once

#include <cstdint>

// The plain reference: bit_reverse, then each pass one butterfly at a time.
void transform_scalar(std::int16_t direction);

// Vector paths: the bit reversal as a fixed list of exchanges, the twiddles
// walked into a stack array side by side with it and with the first passes,
// two passes per sweep over work_buf, several butterflies per instruction.
// Only where cpu_can_run says so.
void transform_sse2(std::int16_t direction);
void transform_avx2(std::int16_t direction);
