/*
 * Makes noise with a congruential generator and hands the finished burst to the destination's
 * writer.
 */
#include "core/stages/click_burst.h"

#include <cstddef>

#include "core/formats/dest_format.h"
#include "core/shared/buffers.h"

std::uint32_t rand_state = 1;

int next_random() {
  rand_state = rand_state * 22695477u + 1u;
  return static_cast<int>((rand_state >> 16) & 32767u);
}

void write_burst() {
  if (click != 0) {
    for (std::size_t i = 0; i < BURST_BYTES; i += 2) {
      // From state 1 the first draw is 346, so v is 91.
      const auto v = static_cast<std::uint8_t>(next_random() % 255);
      xfer_buf[i] = v;
      xfer_buf[i + 1] = v;
    }
  }
  write_samples(xfer_buf.data(), BURST_BYTES);
}
