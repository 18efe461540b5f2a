// The twiddle factors of the transform passes.
//
// A pass combines values `span` floats apart (span = 2, 4, ..., 2048). Its
// twiddles start at 1 + 0i and are walked by a recurrence seeded with two
// sines of the pass angle theta = 2*pi / (span * direction), stored as float:
//   wpr = -2 sin^2(theta / 2), wpi = sin(theta), both taken in double;
//   wr' = ((wr * wpr) - (wi * wpi)) + wr;  wi' = ((wi * wpr) + (wr * wpi)) + wi.
// Nothing is kept between transforms: every call walks the recurrence anew.
#pragma once

#include <cstddef>
#include <cstdint>

struct Twiddle {
  float wr;
  float wi;
};

struct Rotation {
  float wpr;
  float wpi;
};

// The recurrence's seed for the pass of `span` floats; direction is +1 or -1.
Rotation pass_rotation(std::size_t span, std::int16_t direction);

// One step of the recurrence: w <- w * (1 + wpr + i*wpi), old wr used in wi.
inline Twiddle advance(Twiddle w, Rotation r) {
  return {((w.wr * r.wpr) - (w.wi * r.wpi)) + w.wr,
          ((w.wi * r.wpr) + (w.wr * r.wpi)) + w.wi};
}
