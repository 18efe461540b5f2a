#include "dsp/transform.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "dsp/buffers.h"
#include "dsp/cpu_path.h"
#include "dsp/transform_paths.h"

namespace {

constexpr std::size_t INDEX_BITS = 11;

constexpr std::size_t reversed(std::size_t i) {
  std::size_t r = 0;
  for (std::size_t b = 0; b < INDEX_BITS; ++b) r |= ((i >> b) & 1u) << (INDEX_BITS - 1 - b);
  return r;
}

struct SwapPair {
  std::uint16_t low;
  std::uint16_t high;
};

// Of the 2048 indices, the 64 that read the same both ways stay; the others
// make 992 pairs.
constexpr std::size_t SWAP_PAIRS = (POINTS - 64) / 2;

constexpr std::array<SwapPair, SWAP_PAIRS> BIT_REVERSED_PAIRS = [] {
  std::array<SwapPair, SWAP_PAIRS> pairs{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < POINTS; ++i) {
    if (reversed(i) > i) {
      pairs[n++] = {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(reversed(i))};
    }
  }
  return pairs;
}();

}  // namespace

void bit_reverse_by_pairs() {
  char* v = reinterpret_cast<char*>(work_buf.data());
  constexpr std::size_t VALUE_BYTES = 2 * sizeof(float);
  for (const SwapPair p : BIT_REVERSED_PAIRS) {
    std::uint64_t low;
    std::uint64_t high;
    std::memcpy(&low, v + p.low * VALUE_BYTES, VALUE_BYTES);
    std::memcpy(&high, v + p.high * VALUE_BYTES, VALUE_BYTES);
    std::memcpy(v + p.low * VALUE_BYTES, &high, VALUE_BYTES);
    std::memcpy(v + p.high * VALUE_BYTES, &low, VALUE_BYTES);
  }
}

void transform(std::int16_t direction) {
  switch (cpu_path()) {
#ifdef VORNIK_X86_PATHS
    case CpuPath::avx2:
      transform_avx2(direction);
      return;
    case CpuPath::sse2:
      transform_sse2(direction);
      return;
#endif
    default:
      transform_scalar(direction);
  }
}
