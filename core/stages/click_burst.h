// The 1500-byte segment that opens and closes every destination.
#pragma once

#include <cstdint>

#include "core/shared/buffers.h"

// The noise generator's state when a run starts. It is advanced only by
// next_random, so the trailing burst continues the leading one's sequence.
inline constexpr std::uint32_t FIRST_RAND_STATE = 1;

// Linear congruential step of `rand_state`; returns a value 0..32767.
int next_random(std::uint32_t& rand_state);

// With click on (nonzero), fills xfer_buf[0..1499] with noise, each value
// v = draw mod 255 (bytes 0..254, never 0xFF) held for two samples. With
// click off it leaves them as they are: the segment is then whatever the
// buffer already holds. The caller writes the segment.
void make_burst(XferBuf& xfer_buf, std::int16_t click, std::uint32_t& rand_state);
