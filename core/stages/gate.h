// The gate: a block whose source is quieter than a level comes out as
// silence rather than being levelled to full scale like speech.
#pragma once

#include <cstddef>
#include <cstdint>

// The levels a gate takes, in whole dB relative to full scale. Full scale is
// a signed 8-bit sample's largest magnitude, 128, so a peak p (1..128) lies
// at 20 * log10(p / 128) dBFS: 127 at -0.07, 1 at -42.1.
inline constexpr int GATE_LOWEST_DB = -120;
inline constexpr int GATE_HIGHEST_DB = 0;

// The smallest peak that passes a gate at `db` (GATE_LOWEST_DB..
// GATE_HIGHEST_DB): the least p in 1..128 with 20 * log10(p / 128) >= db,
// decided in exact integer arithmetic (p^20 * 10^-db against 128^20), so no
// rounding of a logarithm can move it on any system. A block is silenced
// when its peak is below it: at -40 dB peaks 0 and 1, at -20 dB 0..12, at
// 0 dB everything but a block holding -128.
std::uint8_t gate_peak_for_db(int db);

// True when every one of the `count` signed 8-bit samples has a magnitude
// below `peak`.
bool quieter_than(const std::uint8_t* samples, std::size_t count, std::uint8_t peak);
