#include "core/stages/level_and_fade.h"

#include <cmath>
#include <cstddef>

#include "core/shared/buffers.h"
#include "core/stages/cpu_path.h"
#include "core/stages/scalar_stages.h"

namespace {

void fade_ends() {
  for (std::size_t j = 0; j < FADE_SPAN; ++j) {
    work_buf[j] = work_buf[j] * fade_table[FADE_SPAN - 1 - j];
  }
  for (std::size_t j = 1; j < FADE_SPAN; ++j) {
    work_buf[WORK_LEN - j] = work_buf[WORK_LEN - j] * fade_table[FADE_SPAN - 1 - j];
  }
}

}  // namespace

float scalar_block_peak() {
  float peak = 0.0f;
  for (const float v : work_buf) {
    if (std::fabs(v) > peak) peak = std::fabs(v);
  }
  return peak;
}

void scalar_divide_block(float divisor) {
  for (float& v : work_buf) v = v / divisor;
}

void build_fade_table() {
  for (std::size_t i = 0; i < FADE_LEN; ++i) {
    const double x = (static_cast<double>(i) - 128.0) / 14.0;
    fade_table[i] = static_cast<float>(1.0 / (1.0 + std::exp(x)));
  }
}

void level_and_fade() {
  const PathStages& stages = path_stages();
  const float divisor = stages.block_peak() / static_cast<float>(distort);
  // A silent or all but silent block is left as it is, on every path:
  // dividing by 0 would turn it into NaN and infinities.
  if (divisor == 0.0f) return;
  // The fade first, then the division: each faded value is rounded twice,
  // in this order, and the other order gives other floats.
  fade_ends();
  stages.divide_block(divisor);
}
