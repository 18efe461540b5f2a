// The 1500-byte segment that opens and closes every destination.
#pragma once

#include <cstdint>

// State of the noise generator: 1 when a run starts, advanced only by
// next_random, so the trailing burst continues the leading one's sequence.
extern std::uint32_t rand_state;

// Linear congruential step; returns a value 0..32767.
int next_random();

// With click on, fills xfer_buf[0..1499] with noise, each value v = draw mod
// 255 (bytes 0..254, never 0xFF) held for two samples. Then writes
// xfer_buf[0..1499] to the destination, click on or off: with click off that
// is whatever the buffer already holds.
void write_burst();
