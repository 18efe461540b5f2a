// The code paths behind transform(); each gives bit-identical results.
#pragma once

#include <cstdint>

// The plain reference: bit_reverse, then each pass one butterfly at a time.
void transform_scalar(std::int16_t direction);

// bit_reverse done with a fixed list of the 992 pairs it swaps.
void bit_reverse_by_pairs();

// Vector paths: the twiddles of all passes walked ahead into a stack array,
// then two passes per sweep over work_buf, several butterflies per
// instruction. Only where cpu_can_run says so.
void transform_sse2(std::int16_t direction);
void transform_avx2(std::int16_t direction);
