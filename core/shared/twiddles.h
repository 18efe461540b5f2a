// The twiddle factors of the transform passes.
//
// A pass combines values `span` floats apart (span = 2, 4, ..., 2048). Its
// span / 2 twiddles start at 1 + 0i and are walked by a recurrence seeded
// with two sines of the pass angle theta = 2*pi / (span * direction), stored
// as float:
//   wpr = -2 sin^2(theta / 2), wpi = sin(theta), both taken in double;
//   wr' = ((wr * wpr) - (wi * wpi)) + wr;  wi' = ((wi * wpr) + (wr * wpi)) + wi.
// They depend on nothing but the pass and the direction, so the forward
// ones are walked once per process into twiddle_table() and every transform
// reads them there. The inverse direction's are the same with wi negated:
// theta and wpi only change sign, and negation commutes with every rounding
// of the recurrence. The one exception is the first twiddle of a pass, whose
// wi is +0 in both directions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/shared/buffers.h"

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

// The forward twiddles of every pass, span 2 first: twiddle k of the pass of
// span s at [s - 2 + 2k] (wr) and [s - 1 + 2k] (wi), so the butterfly at
// float offset m of a pass finds its twiddle at [s - 2 + m]. 4094 floats.
inline constexpr std::size_t TWIDDLE_FLOATS = WORK_LEN - 2;
using TwiddleTable = std::array<float, TWIDDLE_FLOATS>;

// Built on the first call, about 2000 steps of the recurrence, and never
// written again. Aligned to a cache line for the vector passes.
const TwiddleTable& twiddle_table();

// wi of a forward twiddle in `direction`. The inverse negates it; adding +0
// keeps the first twiddle's +0 the +0 the recurrence starts from, and
// changes no other value (no other wi is zero).
inline float directed_wi(float forward_wi, std::int16_t direction) {
  return (direction > 0 ? forward_wi : -forward_wi) + 0.0f;
}
