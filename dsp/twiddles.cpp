/*
 * Computes the seed that advance() uses to step a pass's twiddles.
 */
#include "dsp/twiddles.h"

#include <cmath>
#include <numbers>

Rotation pass_rotation(std::size_t span, std::int16_t direction) {
  const double sign = static_cast<double>(static_cast<float>(direction));
  const float theta =
      static_cast<float>(2.0 * std::numbers::pi / (static_cast<double>(span) * sign));
  // -2 sin^2(theta / 2) equals cos(theta) - 1 but avoids the cancellation of that subtraction at
  // small angles.
  const double half = std::sin(static_cast<double>(theta) / 2.0);
  return {static_cast<float>(-2.0 * half * half),
          static_cast<float>(std::sin(static_cast<double>(theta)))};
}
