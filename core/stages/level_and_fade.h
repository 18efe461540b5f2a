// Peak levelling and edge fade: the last stage of every block.
#pragma once

#include <cstdint>

#include "core/shared/buffers.h"
#include "core/vector/vector_stages.h"

// Fills `table` with the falling logistic 1 / (1 + e^((i - 128) / 14)),
// taken in double and stored as float; every call writes the same values.
void build_fade_table(FadeTable& table);

// The fade table every engine reads: built by the first call, from whichever
// thread makes it, and never written again.
const FadeTable& fade_table();

// Works in place on work_buf, after the spectral stage:
//  1. peak = the largest |work_buf[i]| over all 4096 values (before the fade);
//  2. fades work_buf[0..199] by fade_table[199 - j] and work_buf[4096 - j],
//     j = 1..199, by fade_table[199 - j]: indices 200..3896 are untouched;
//  3. divides every value by peak / distort, so the peak ends at distort.
// A block whose peak / distort is 0 in float (a silent block, or one whose peak
// is at most distort * 2^-150, where the quotient rounds to 0) is left as it
// is: no fade, no division. Its values are too small to come out as anything
// but 0. `stages` is the code path that scans and divides.
void level_and_fade(const PathStages& stages, WorkBuf& work_buf, std::int16_t distort);
