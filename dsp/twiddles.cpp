#include "dsp/twiddles.h"

#include <cmath>
#include <numbers>

namespace {

constexpr std::size_t PASSES = 11;
constexpr std::size_t LONGEST_SPAN = WORK_LEN / 2;

}  // namespace

Rotation pass_rotation(std::size_t span, std::int16_t direction) {
  const double sign = static_cast<double>(static_cast<float>(direction));
  const float theta =
      static_cast<float>(2.0 * std::numbers::pi / (static_cast<double>(span) * sign));
  const double half = std::sin(static_cast<double>(theta) / 2.0);
  return {static_cast<float>(-2.0 * half * half),
          static_cast<float>(std::sin(static_cast<double>(theta)))};
}

Twiddle advance(Twiddle w, Rotation r) {
  return {((w.wr * r.wpr) - (w.wi * r.wpi)) + w.wr,
          ((w.wi * r.wpr) + (w.wr * r.wpi)) + w.wi};
}

void all_pass_twiddles(std::int16_t direction, float* out) {
  std::array<Rotation, PASSES> rotation{};
  for (std::size_t p = 0, span = 2; p < PASSES; ++p, span *= 2) {
    rotation[p] = pass_rotation(span, direction);
  }
  // Each step waits for the one before, so a single chain runs at the speed
  // of its latency. The longest pass (1024 twiddles) is one chain; the ten
  // others, back to back, make a second chain of 1023; the two are
  // independent and run side by side.
  float* long_out = out + (LONGEST_SPAN - 2);
  Twiddle long_w{1.0f, 0.0f};
  float* short_out = out;
  Twiddle short_w{1.0f, 0.0f};
  std::size_t short_pass = 0;
  std::size_t short_left = 1;
  for (std::size_t k = 0; k < LONGEST_SPAN / 2; ++k) {
    long_out[2 * k] = long_w.wr;
    long_out[2 * k + 1] = long_w.wi;
    long_w = advance(long_w, rotation[PASSES - 1]);
    if (short_pass == PASSES - 1) continue;
    short_out[0] = short_w.wr;
    short_out[1] = short_w.wi;
    short_out += 2;
    if (--short_left == 0) {
      ++short_pass;
      short_left = std::size_t{1} << short_pass;
      short_w = {1.0f, 0.0f};
    } else {
      short_w = advance(short_w, rotation[short_pass]);
    }
  }
}
