#include "core/stages/bin_shift.h"

#include <cstddef>
#include <cstring>

#include "core/shared/buffers.h"
#include "core/stages/transform.h"

namespace {

// Five bins of two floats each.
constexpr std::size_t SHIFT_FLOATS = 10;

}  // namespace

// The moves of the walk from s = 2048 down, as two block moves: the lower
// half writes 11..2048 from 1..2038 and the upper half 2048..4085 from
// 2058..4095. Walking down, each lower move reads a value no lower move has
// written yet, and each upper move one no upper move has; neither half reads
// what the other writes, and index 2048, which both write, ends with the
// upper half's value, written second in the walk.
void shift_spectrum(WorkBuf& work_buf) {
  float* v = work_buf.data();
  std::memmove(v + SHIFT_FLOATS + 1, v + 1, (POINTS - SHIFT_FLOATS) * sizeof(float));
  std::memmove(v + POINTS, v + POINTS + SHIFT_FLOATS, (POINTS - SHIFT_FLOATS) * sizeof(float));
  std::memset(v, 0, SHIFT_FLOATS * sizeof(float));
  std::memset(v + WORK_LEN - (SHIFT_FLOATS - 1), 0, (SHIFT_FLOATS - 1) * sizeof(float));
}

void spectral_stage(const PathStages& stages, WorkBuf& work_buf) {
  transform(stages, work_buf, +1);
  shift_spectrum(work_buf);
  transform(stages, work_buf, -1);
}
