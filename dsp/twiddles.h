// The twiddle factors of the transform passes.
//
// A pass combines values `span` floats apart (span = 2, 4, ..., 2048). Its
// twiddles start at 1 + 0i and are walked by a recurrence seeded with two
// sines of the pass angle theta = 2*pi / (span * direction), stored as float:
//   wpr = -2 sin^2(theta / 2), wpi = sin(theta), both taken in double;
//   wr' = ((wr * wpr) - (wi * wpi)) + wr;  wi' = ((wi * wpr) + (wr * wpi)) + wi.
// Nothing is kept between transforms: every call walks the recurrence anew.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dsp/buffers.h"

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

// ---- The twiddles of one transform, walked ahead for the vector passes ----

// Twiddle k of the pass of span s sits at [s - 2 + 2k] and [s - 1 + 2k]: in
// `real` as wr, wr and in `imag` as -wi, wi, so a butterfly at float offset m
// of its pass finds its factors at [s - 2 + m], lane for lane.
inline constexpr std::size_t TWIDDLE_FLOATS = WORK_LEN - 2;

struct PassTwiddles {
  alignas(64) std::array<float, TWIDDLE_FLOATS> real;
  alignas(64) std::array<float, TWIDDLE_FLOATS> imag;
};

// One chain of the recurrence: the next twiddle, its pass's rotation, and
// where in PassTwiddles the twiddle goes.
struct TwiddleChain {
  Twiddle w;
  Rotation r;
  std::size_t at;
};

inline constexpr std::size_t PASSES = 11;
using PassRotations = std::array<Rotation, PASSES>;

// The rotations of the passes of span 2, 4, ..., 2048, in that order.
PassRotations pass_rotations(std::int16_t direction);

// The chain of pass p (span 2 << p) at its first twiddle, 1 + 0i.
inline TwiddleChain chain_of_pass(std::size_t p, const PassRotations& rotation) {
  return {{1.0f, 0.0f}, rotation[p], (std::size_t{2} << p) - 2};
}

inline void put_and_advance(TwiddleChain& c, PassTwiddles& out) {
  out.real[c.at] = c.w.wr;
  out.real[c.at + 1] = c.w.wr;
  out.imag[c.at] = -c.w.wi;
  out.imag[c.at + 1] = c.w.wi;
  c.at += 2;
  c.w = advance(c.w, c.r);
}

// Each step of a chain waits for the one before, so a chain runs at the speed
// of its latency while the processor has room for other work beside it. The
// vector transforms walk three independent chains side by side: the longest
// pass (1024 twiddles), the second longest (512) and all shorter passes back
// to back (511), and do other work meanwhile.

// One twiddle of a pass's chain; does nothing once the pass is walked.
inline void step_pass(TwiddleChain& c, std::size_t p, PassTwiddles& out) {
  if (c.at < (std::size_t{4} << p) - 2) put_and_advance(c, out);
}

// One twiddle of the passes 0..8 (span 2 to 512), walked one after the other;
// `p` is the pass `c` is in and reaches 9 when all are walked.
inline void step_shorter_passes(TwiddleChain& c, std::size_t& p, const PassRotations& rotation,
                                PassTwiddles& out) {
  if (p >= PASSES - 2) return;
  put_and_advance(c, out);
  if (c.at == (std::size_t{4} << p) - 2) {
    ++p;
    c = chain_of_pass(p, rotation);
  }
}
