/*
 * Seeds each pass's recurrence from its angle and walks it into one table, built on first use and
 * shared by every later call.
 */
#include "core/shared/twiddles.h"

#include <cmath>
#include <numbers>

Rotation pass_rotation(std::size_t span, std::int16_t direction) {
  const double sign = static_cast<double>(static_cast<float>(direction));
  // Theta is rounded to float before the sines are taken; keeping it in double could change the
  // twiddles' low bits.
  const float theta =
      static_cast<float>(2.0 * std::numbers::pi / (static_cast<double>(span) * sign));
  const double half = std::sin(static_cast<double>(theta) / 2.0);
  return {static_cast<float>(-2.0 * half * half),
          static_cast<float>(std::sin(static_cast<double>(theta)))};
}

namespace {

// Each pass's twiddles in the order the recurrence walks them.
void walk_passes(TwiddleTable& table) {
  for (std::size_t span = 2; span < WORK_LEN; span *= 2) {
    const Rotation r = pass_rotation(span, +1);
    Twiddle w{1.0f, 0.0f};
    for (std::size_t m = 0; m < span; m += 2) {
      // Earlier passes fill span - 2 floats, so span 8 starts at 6.
      table[span - 2 + m] = w.wr;
      table[span - 1 + m] = w.wi;
      w = advance(w, r);
    }
  }
}

}  // namespace

const TwiddleTable& twiddle_table() {
  alignas(64) static const TwiddleTable table = [] {
    TwiddleTable t{};
    walk_passes(t);
    return t;
  }();
  return table;
}
