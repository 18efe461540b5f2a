#include "dsp/bin_shift.h"

#include <cstddef>
#include <cstring>

#include "dsp/buffers.h"
#include "dsp/transform.h"
#include "dsp/vector/cpu_path.h"

namespace {

// Five bins of two floats each.
constexpr std::size_t SHIFT_FLOATS = 10;

}  // namespace

void shift_spectrum() {
  if (cpu_path() != CpuPath::scalar) {
    // The same moves as the loop below, as two block moves: the lower half
    // writes 11..2048 from 1..2038 and the upper half 2048..4085 from
    // 2058..4095. Neither reads what the other writes, and index 2048, which
    // both write, ends with the upper half's value as in the loop.
    float* v = work_buf.data();
    std::memmove(v + SHIFT_FLOATS + 1, v + 1, (POINTS - SHIFT_FLOATS) * sizeof(float));
    std::memmove(v + POINTS, v + POINTS + SHIFT_FLOATS, (POINTS - SHIFT_FLOATS) * sizeof(float));
    std::memset(v, 0, SHIFT_FLOATS * sizeof(float));
    std::memset(v + WORK_LEN - (SHIFT_FLOATS - 1), 0, (SHIFT_FLOATS - 1) * sizeof(float));
    return;
  }
  // Walking down from the half-rate bin reads every value before it is
  // overwritten, so no second buffer is needed.
  for (std::size_t s = POINTS; s > SHIFT_FLOATS; --s) {
    work_buf[s] = work_buf[s - SHIFT_FLOATS];
    work_buf[WORK_LEN - s] = work_buf[WORK_LEN - s + SHIFT_FLOATS];
  }
  for (std::size_t s = 0; s < SHIFT_FLOATS; ++s) work_buf[s] = 0.0f;
  for (std::size_t s = 1; s < SHIFT_FLOATS; ++s) work_buf[WORK_LEN - s] = 0.0f;
}

void spectral_stage() {
  transform(+1);
  shift_spectrum();
  transform(-1);
}
