#include "core/stages/level_and_fade.h"

#include <cmath>
#include <cstddef>

#include "core/shared/buffers.h"
#include "core/stages/scalar_stages.h"

namespace {

void fade_ends(WorkBuf& work_buf, const FadeTable& fade_table) {
  for (std::size_t j = 0; j < FADE_SPAN; ++j) {
    work_buf[j] = work_buf[j] * fade_table[FADE_SPAN - 1 - j];
  }
  for (std::size_t j = 1; j < FADE_SPAN; ++j) {
    work_buf[WORK_LEN - j] = work_buf[WORK_LEN - j] * fade_table[FADE_SPAN - 1 - j];
  }
}

}  // namespace

float scalar_block_peak(const WorkBuf& work_buf) {
  float peak = 0.0f;
  for (const float v : work_buf) {
    if (std::fabs(v) > peak) peak = std::fabs(v);
  }
  return peak;
}

void scalar_divide_block(WorkBuf& work_buf, float divisor) {
  for (float& v : work_buf) v = v / divisor;
}

void build_fade_table(FadeTable& table) {
  for (std::size_t i = 0; i < FADE_LEN; ++i) {
    const double x = (static_cast<double>(i) - 128.0) / 14.0;
    table[i] = static_cast<float>(1.0 / (1.0 + std::exp(x)));
  }
}

const FadeTable& fade_table() {
  static const FadeTable table = [] {
    FadeTable t{};
    build_fade_table(t);
    return t;
  }();
  return table;
}

void level_and_fade(const PathStages& stages, WorkBuf& work_buf, std::int16_t distort) {
  const float divisor = stages.block_peak(work_buf) / static_cast<float>(distort);
  // A silent or all but silent block is left as it is, on every path:
  // dividing by 0 would turn it into NaN and infinities.
  if (divisor == 0.0f) return;
  // The fade first, then the division: each faded value is rounded twice,
  // in this order, and the other order gives other floats.
  fade_ends(work_buf, fade_table());
  stages.divide_block(work_buf, divisor);
}
