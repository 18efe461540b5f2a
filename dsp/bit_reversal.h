// The exchanges that put 2048 complex values into bit-reversed index order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dsp/buffers.h"

struct SwapPair {
  std::uint16_t low;
  std::uint16_t high;
};

constexpr std::size_t bit_reversed(std::size_t i) {
  constexpr std::size_t INDEX_BITS = 11;
  std::size_t r = 0;
  for (std::size_t b = 0; b < INDEX_BITS; ++b) r |= ((i >> b) & 1u) << (INDEX_BITS - 1 - b);
  return r;
}

// Of the 2048 indices, the 64 that read the same both ways stay where they
// are; the others make 992 pairs.
inline constexpr std::size_t SWAP_PAIRS = (POINTS - 64) / 2;

inline constexpr std::array<SwapPair, SWAP_PAIRS> BIT_REVERSED_PAIRS = [] {
  std::array<SwapPair, SWAP_PAIRS> pairs{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < POINTS; ++i) {
    if (bit_reversed(i) > i) {
      pairs[n++] = {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(bit_reversed(i))};
    }
  }
  return pairs;
}();

// Exchanges the two complex values (real and imaginary part) of pair n.
inline void swap_bit_reversed_pair(float* v, std::size_t n) {
  float* low = v + 2 * BIT_REVERSED_PAIRS[n].low;
  float* high = v + 2 * BIT_REVERSED_PAIRS[n].high;
  std::uint64_t a;
  std::uint64_t b;
  std::memcpy(&a, low, sizeof a);
  std::memcpy(&b, high, sizeof b);
  std::memcpy(low, &b, sizeof b);
  std::memcpy(high, &a, sizeof a);
}
