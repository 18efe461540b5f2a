// The exchanges that put 2048 complex values into bit-reversed index order,
// two values per move.
//
// Index i = 1024h + 2m + l (h, l one bit, m nine bits) reversed is
// 1024l + 2r(m) + h, with r the reversal of nine bits. So the four values
// {h, l} of "tile" m come from tile r(m), with h and l exchanged: a 2 x 2
// transpose of values. A tile's row h is two neighbouring values, 16 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dsp/buffers.h"

constexpr std::size_t reversed_9_bits(std::size_t m) {
  std::size_t r = 0;
  for (std::size_t b = 0; b < 9; ++b) r |= ((m >> b) & 1u) << (8 - b);
  return r;
}

// Two tiles to exchange (the same tile twice where m = r(m)), as the float
// offsets of their first rows; a second row is POINTS floats further on.
struct TilePair {
  std::uint16_t a;
  std::uint16_t b;
};

// 32 of the 512 tiles read the same both ways; the others make 240 pairs.
inline constexpr std::size_t TILE_PAIRS = 32 + (512 - 32) / 2;

inline constexpr std::array<TilePair, TILE_PAIRS> BIT_REVERSED_TILES = [] {
  std::array<TilePair, TILE_PAIRS> tiles{};
  std::size_t n = 0;
  for (std::size_t m = 0; m < 512; ++m) {
    if (reversed_9_bits(m) >= m) {
      tiles[n++] = {static_cast<std::uint16_t>(4 * m),
                    static_cast<std::uint16_t>(4 * reversed_9_bits(m))};
    }
  }
  return tiles;
}();

// Moves the two tiles of pair n to their bit-reversed places.
inline void exchange_tiles(float* v, std::size_t n) {
  typedef std::uint64_t Row __attribute__((vector_size(16)));
  float* a = v + BIT_REVERSED_TILES[n].a;
  float* b = v + BIT_REVERSED_TILES[n].b;
  Row a0, a1, b0, b1;
  std::memcpy(&a0, a, sizeof a0);
  std::memcpy(&a1, a + POINTS, sizeof a1);
  std::memcpy(&b0, b, sizeof b0);
  std::memcpy(&b1, b + POINTS, sizeof b1);
  const Row to_a0 = __builtin_shufflevector(b0, b1, 0, 2);
  const Row to_a1 = __builtin_shufflevector(b0, b1, 1, 3);
  const Row to_b0 = __builtin_shufflevector(a0, a1, 0, 2);
  const Row to_b1 = __builtin_shufflevector(a0, a1, 1, 3);
  std::memcpy(a, &to_a0, sizeof to_a0);
  std::memcpy(a + POINTS, &to_a1, sizeof to_a1);
  std::memcpy(b, &to_b0, sizeof to_b0);
  std::memcpy(b + POINTS, &to_b1, sizeof to_b1);
}
