#include "dsp/spectral_shift.h"

#include <cstddef>

#include "dsp/buffers.h"
#include "dsp/transform.h"

namespace {

// Five bins of two floats each.
constexpr std::size_t SHIFT_FLOATS = 10;

}  // namespace

void shift_spectrum() {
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
