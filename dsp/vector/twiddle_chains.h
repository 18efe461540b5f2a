// The twiddles of one transform, walked ahead of the vector passes that use
// them: every step is the scalar recurrence of dsp/twiddles.h, lane by lane.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dsp/buffers.h"
#include "dsp/twiddles.h"
#include "dsp/vector/shuffle.h"

// Twiddle k of the pass of span s sits at [s - 2 + 2k] (wr) and [s - 1 + 2k]
// (wi), so a butterfly at float offset m of its pass finds its twiddle at
// [s - 2 + m]. The passes follow each other, span 2 first, 4094 floats in all.
inline constexpr std::size_t TWIDDLE_FLOATS = WORK_LEN - 2;

struct PassTwiddles {
  alignas(64) std::array<float, TWIDDLE_FLOATS> pairs;
};

inline constexpr std::size_t PASSES = 11;
using PassRotations = std::array<Rotation, PASSES>;

// The rotations of the passes of span 2, 4, ..., 2048, in that order.
inline PassRotations pass_rotations(std::int16_t direction) {
  PassRotations rotation{};
  for (std::size_t p = 0; p < PASSES; ++p) {
    rotation[p] = pass_rotation(std::size_t{2} << p, direction);
  }
  return rotation;
}

// Each step of the recurrence waits for the one before, so a chain runs at
// the speed of its latency while the processor has room for other work. The
// vector transforms walk three independent chains side by side, one per lane
// of a register, each lane doing the scalar step's operations: lane 0 the
// longest pass (span 2048, 1024 twiddles), lane 1 the second longest (span
// 1024, 512 twiddles), lane 2 all shorter passes one after another (511).
// Lane 3 is unused and stays 0.
typedef float ChainLanes __attribute__((vector_size(16)));

struct TwiddleChains {
  ChainLanes wr;
  ChainLanes wi;
  ChainLanes wpr;
  ChainLanes wpi;
  std::size_t longest_at;  // where each lane's next twiddle goes
  std::size_t second_at;
  std::size_t shorter_at;
  std::size_t shorter_pass;  // the pass lane 2 is in: 0 (span 2) .. 8 (span 512), 9 when done
};

inline constexpr std::size_t LONGEST_PASS = PASSES - 1;
inline constexpr std::size_t SHORTER_PASSES = PASSES - 2;

inline constexpr std::size_t first_twiddle_of_pass(std::size_t p) {
  return (std::size_t{2} << p) - 2;
}

inline TwiddleChains start_chains(const PassRotations& rotation) {
  const Rotation longest = rotation[LONGEST_PASS];
  const Rotation second = rotation[LONGEST_PASS - 1];
  const Rotation shorter = rotation[0];
  TwiddleChains c{};
  c.wr = ChainLanes{1.0f, 1.0f, 1.0f, 0.0f};
  c.wi = ChainLanes{0.0f, 0.0f, 0.0f, 0.0f};
  c.wpr = ChainLanes{longest.wpr, second.wpr, shorter.wpr, 0.0f};
  c.wpi = ChainLanes{longest.wpi, second.wpi, shorter.wpi, 0.0f};
  c.longest_at = first_twiddle_of_pass(LONGEST_PASS);
  c.second_at = first_twiddle_of_pass(LONGEST_PASS - 1);
  c.shorter_at = 0;
  c.shorter_pass = 0;
  return c;
}

// The recurrence's step in every lane, old wr used in wi.
inline void advance_lanes(TwiddleChains& c) {
  const ChainLanes wr = c.wr;
  c.wr = ((c.wr * c.wpr) - (c.wi * c.wpi)) + c.wr;
  c.wi = ((c.wi * c.wpr) + (wr * c.wpi)) + c.wi;
}

inline void put_pair(float* at, ChainLanes pair) {
  std::memcpy(at, &pair, 2 * sizeof(float));
}

// One twiddle of each chain still walking; the longest finishes last, after
// 1024 calls, the second after 512, the shorter passes after 511.
inline void step_chains(TwiddleChains& c, const PassRotations& rotation, PassTwiddles& out) {
  if (c.longest_at == TWIDDLE_FLOATS) return;
  // (wr, wi) of lanes 0 and 1, then of lanes 2 and 3.
  const ChainLanes low = VEC_SHUFFLE(c.wr, c.wi, 0, 4, 1, 5);
  const ChainLanes high = VEC_SHUFFLE(c.wr, c.wi, 2, 6, 3, 7);
  put_pair(&out.pairs[c.longest_at], low);
  c.longest_at += 2;
  if (c.second_at < first_twiddle_of_pass(LONGEST_PASS)) {
    put_pair(&out.pairs[c.second_at], VEC_SHUFFLE(low, low, 2, 3, 0, 1));
    c.second_at += 2;
  }
  const bool shorter_walking = c.shorter_pass < SHORTER_PASSES;
  if (shorter_walking) {
    put_pair(&out.pairs[c.shorter_at], high);
    c.shorter_at += 2;
  }
  advance_lanes(c);
  // A pass's twiddles end where the next pass's begin.
  if (shorter_walking && c.shorter_at == first_twiddle_of_pass(c.shorter_pass + 1)) {
    ++c.shorter_pass;
    const Rotation r = rotation[c.shorter_pass];
    c.wr[2] = 1.0f;
    c.wi[2] = 0.0f;
    c.wpr[2] = r.wpr;
    c.wpi[2] = r.wpi;
  }
}
