// Packing and unpacking sixteen samples of each channel per step, with SSE2.
#include "dsp/vector/cpu_path.h"

#ifdef VORNIK_X86_PATHS
#include <emmintrin.h>

#include <cstddef>

#include "dsp/buffers.h"
#include "dsp/vector/stages.h"

namespace {

// Sign-extends the even (low) 16-bit halves of each 32-bit lane.
__m128i low_halves(__m128i x) { return _mm_srai_epi32(_mm_slli_epi32(x, 16), 16); }
__m128i high_halves(__m128i x) { return _mm_srai_epi32(x, 16); }

// Four interleaved values as 32-bit integers, as to_sample makes them: times
// the gain, clamped to -127..127 (a value that is not above 127 stays, as in
// the scalar comparison), truncated toward zero.
__m128i samples(const float* v) {
  const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(v), _mm_set1_ps(OUT_GAIN));
  const __m128 clamped =
      _mm_max_ps(_mm_set1_ps(-127.0f), _mm_min_ps(_mm_set1_ps(127.0f), scaled));
  return _mm_cvttps_epi32(clamped);
}

// Four bytes as four floats, from interleaved signed 16-bit values.
__m128 floats(__m128i x) { return _mm_cvtepi32_ps(x); }

}  // namespace

void pack_block_vector() {
  float* v = work_buf.data();
  const std::uint8_t* x = xfer_buf.data();
  for (std::size_t k = 0; k < POINTS; k += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + POINTS + k));
    // Bytes a0 b0 a1 b1 ..., each widened to 16 and then 32 bits with its sign.
    const __m128i pairs[2] = {_mm_unpacklo_epi8(a, b), _mm_unpackhi_epi8(a, b)};
    for (std::size_t h = 0; h < 2; ++h) {
      const __m128i lo16 = _mm_srai_epi16(_mm_unpacklo_epi8(pairs[h], pairs[h]), 8);
      const __m128i hi16 = _mm_srai_epi16(_mm_unpackhi_epi8(pairs[h], pairs[h]), 8);
      float* out = v + 2 * k + 16 * h;
      _mm_storeu_ps(out, floats(_mm_srai_epi32(_mm_unpacklo_epi16(lo16, lo16), 16)));
      _mm_storeu_ps(out + 4, floats(_mm_srai_epi32(_mm_unpackhi_epi16(lo16, lo16), 16)));
      _mm_storeu_ps(out + 8, floats(_mm_srai_epi32(_mm_unpacklo_epi16(hi16, hi16), 16)));
      _mm_storeu_ps(out + 12, floats(_mm_srai_epi32(_mm_unpackhi_epi16(hi16, hi16), 16)));
    }
  }
}

void unpack_block_vector() {
  const float* v = work_buf.data();
  std::uint8_t* x = xfer_buf.data();
  for (std::size_t k = 0; k < POINTS; k += 16) {
    const float* in = v + 2 * k;
    // 16-bit a0 b0 a1 b1 ... a3 b3, then a4 b4 ... a7 b7, and so on.
    const __m128i p0 = _mm_packs_epi32(samples(in), samples(in + 4));
    const __m128i p1 = _mm_packs_epi32(samples(in + 8), samples(in + 12));
    const __m128i p2 = _mm_packs_epi32(samples(in + 16), samples(in + 20));
    const __m128i p3 = _mm_packs_epi32(samples(in + 24), samples(in + 28));
    const __m128i a = _mm_packs_epi16(_mm_packs_epi32(low_halves(p0), low_halves(p1)),
                                      _mm_packs_epi32(low_halves(p2), low_halves(p3)));
    const __m128i b = _mm_packs_epi16(_mm_packs_epi32(high_halves(p0), high_halves(p1)),
                                      _mm_packs_epi32(high_halves(p2), high_halves(p3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(x + k), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(x + POINTS + k), b);
  }
}
#endif
