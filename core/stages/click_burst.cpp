/*
 * Steps a wrapping 32-bit state and fills the burst from its upper bits.
 */
#include "core/stages/click_burst.h"

#include <cstddef>

int next_random(std::uint32_t& rand_state) {
  rand_state = rand_state * 22695477u + 1u;
  return static_cast<int>((rand_state >> 16) & 32767u);
}

void make_burst(XferBuf& xfer_buf, std::int16_t click, std::uint32_t& rand_state) {
  if (click == 0) return;
  for (std::size_t i = 0; i < BURST_BYTES; i += 2) {
    // From state 1 the first draw is 346, giving byte 91.
    const auto v = static_cast<std::uint8_t>(next_random(rand_state) % 255);
    xfer_buf[i] = v;
    xfer_buf[i + 1] = v;
  }
}
