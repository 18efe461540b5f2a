/*
 * Reorders the buffer, then merges ever longer runs in place until one covers it all. Indices and
 * spans count floats, so complex value n sits at 2n and 2n + 1.
 */
#include "core/stages/transform.h"

#include <cstddef>
#include <utility>

#include "core/shared/buffers.h"
#include "core/shared/twiddles.h"
#include "core/stages/cpu_path.h"
#include "core/stages/scalar_stages.h"

namespace {

// Reorders the 2048 complex values of work_buf into bit-reversed index order.
void bit_reverse(WorkBuf& work_buf) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < WORK_LEN; i += 2) {
    if (j > i) {
      std::swap(work_buf[i], work_buf[j]);
      std::swap(work_buf[i + 1], work_buf[j + 1]);
    }
    // Adds one to j with the carry running down from the top bit: i = 0, 2, 4 gives j = 0, 2048,
    // 1024.
    std::size_t m = POINTS;
    while (m >= 2 && j >= m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
}

// Combines the pair at i with the pair at j = i + span.
void butterfly(float* v, std::size_t i, std::size_t j, Twiddle w) {
  const float tr = (w.wr * v[j]) - (w.wi * v[j + 1]);
  const float ti = (w.wr * v[j + 1]) + (w.wi * v[j]);
  // v[j] is written first because both results need the old v[i].
  v[j] = v[i] - tr;
  v[j + 1] = v[i + 1] - ti;
  v[i] = v[i] + tr;
  v[i + 1] = v[i + 1] + ti;
}

}  // namespace

void scalar_transform(WorkBuf& work_buf, std::int16_t direction) {
  const TwiddleTable& table = twiddle_table();
  bit_reverse(work_buf);
  for (std::size_t span = 2; span < WORK_LEN; span *= 2) {
    const std::size_t step = 2 * span;
    for (std::size_t m = 0; m < span; m += 2) {
      // Each pass's twiddles follow the previous pass's: span 2 reads entries 0..1, span 4 reads
      // 2..5.
      const Twiddle w{table[span - 2 + m], directed_wi(table[span - 1 + m], direction)};
      for (std::size_t i = m; i < WORK_LEN; i += step) butterfly(work_buf.data(), i, i + span, w);
    }
  }
}

void transform(const PathStages& stages, WorkBuf& work_buf, std::int16_t direction) {
  stages.transform(work_buf, direction);
}
