// The code paths behind level_and_fade(); each gives bit-identical results.
#pragma once

// The plain reference: one value at a time.
void level_and_fade_scalar();

// The fade of both ends, shared by every path: work_buf[0..199] times
// fade_table[199 - j], work_buf[4096 - j] (j = 1..199) times fade_table[199 - j].
void fade_ends();

// The peak and the level several values per instruction. Only where
// cpu_can_run says so.
void level_and_fade_sse2();
void level_and_fade_avx2();
