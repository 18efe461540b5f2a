#include "core/stages/gate.h"

namespace {

constexpr unsigned POWER = 20;  // dB = 20 * log10 of an amplitude ratio

// Whether p^20 * 10^k < 2^140, which is full scale's 128^20. The product
// is held in five 32-bit limbs; it stays below 2^140 until the answer is
// known, and one more factor of at most 128 keeps it below 2^147, so it
// never overflows.
constexpr bool power_below_full_scale(unsigned p, unsigned k) {
  std::uint32_t limbs[5] = {1, 0, 0, 0, 0};
  const auto reached = [&] { return (limbs[4] >> 12) != 0; };  // >= 2^140
  const auto times = [&](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t v = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
  };
  for (unsigned i = 0; i < POWER; ++i) {
    times(p);
    if (reached()) return false;
  }
  for (unsigned i = 0; i < k; ++i) {
    times(10);
    if (reached()) return false;
  }
  return true;
}

constexpr std::uint8_t lowest_passing_peak(int db) {
  const auto k = static_cast<unsigned>(-db);
  unsigned p = 1;
  // 128^20 * 10^k is never below 2^140, so the walk ends at 128 at the latest.
  while (power_below_full_scale(p, k)) ++p;
  return static_cast<std::uint8_t>(p);
}

static_assert(lowest_passing_peak(0) == 128);
static_assert(lowest_passing_peak(-6) == 65);   // 128 * 10^-0.3 = 64.15
static_assert(lowest_passing_peak(-20) == 13);  // 12.8
static_assert(lowest_passing_peak(-40) == 2);   // 1.28
static_assert(lowest_passing_peak(-42) == 2);   // 1.016
static_assert(lowest_passing_peak(-43) == 1);   // 0.906

}  // namespace

std::uint8_t gate_peak_for_db(int db) { return lowest_passing_peak(db); }

bool quieter_than(const std::uint8_t* samples, std::size_t count, std::uint8_t peak) {
  // |s| < peak for a signed byte s, as one unsigned comparison: s + (peak - 1)
  // lies in 0..2 * (peak - 1) exactly when -(peak - 1) <= s <= peak - 1.
  const auto bound = static_cast<std::uint8_t>(2 * (peak - 1));
  std::uint8_t louder = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto shifted =
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(samples[i]) + peak - 1);
    louder |= static_cast<std::uint8_t>(shifted > bound);
  }
  return louder == 0;
}
