// Packing and unpacking sixteen samples of each channel per step, in 16-byte
// vectors, the width every vector path has: SSE2 on x86-64 (the AVX2 path
// uses it too), NEON on ARM64. Both are little-endian, so the low byte of
// each 32-bit lane comes first.
#include "dsp/vector/cpu_path.h"

#ifdef VORNIK_VECTOR_PATHS
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dsp/buffers.h"
#include "dsp/vector/shuffle.h"
#include "dsp/vector/stages.h"

#ifdef VORNIK_X86_PATHS
#include <emmintrin.h>
#endif

namespace {

typedef std::int8_t Bytes __attribute__((vector_size(16)));
typedef std::int16_t Halves __attribute__((vector_size(16)));
typedef std::int32_t Words __attribute__((vector_size(16)));
typedef float Floats __attribute__((vector_size(16)));

template <typename V>
V load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename V>
void store(void* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// Lanes 0..7 or 8..15 of x, each widened to 16 bits with its sign: a byte
// doubled into both halves of a 16-bit lane and shifted down.
Halves widen_low(Bytes x) {
  return (Halves)VEC_SHUFFLE(x, x, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7) >> 8;
}
Halves widen_high(Bytes x) {
  return (Halves)VEC_SHUFFLE(x, x, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15) >> 8;
}

// Lanes 0..3 or 4..7 of x, each widened to 32 bits with its sign.
Words widen_low(Halves x) { return (Words)VEC_SHUFFLE(x, x, 0, 0, 1, 1, 2, 2, 3, 3) >> 16; }
Words widen_high(Halves x) { return (Words)VEC_SHUFFLE(x, x, 4, 4, 5, 5, 6, 6, 7, 7) >> 16; }

// Four 32-bit integers as four floats, exactly.
Floats floats(Words x) { return __builtin_convertvector(x, Floats); }

// The byte lanes 0, 2, 4, ... of a and then of b; or lanes 1, 3, 5, ...
Bytes even_bytes(Bytes a, Bytes b) {
  return VEC_SHUFFLE(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}
Bytes odd_bytes(Bytes a, Bytes b) {
  return VEC_SHUFFLE(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
}

// min(127, s) then max(-127, s), lane by lane, as to_sample compares: a value
// that is not above 127 stays, and one that is not below -127 stays, so a
// NaN would stay a NaN, which has no integer. None reaches here: levelling
// leaves a block it cannot divide as it is. SSE2 has the two as
// instructions; elsewhere a compare and a select do it.
Floats clamp_to_samples(Floats s) {
#ifdef VORNIK_X86_PATHS
  return (Floats)_mm_max_ps(_mm_set1_ps(-127.0f), _mm_min_ps(_mm_set1_ps(127.0f), s));
#else
  const Floats high = Floats{} + 127.0f;
  const Floats low = Floats{} - 127.0f;
  s = s > high ? high : s;
  return s < low ? low : s;
#endif
}

// Four interleaved values as to_sample makes them, each in the low byte of a
// 32-bit lane: times the gain, clamped to -127..127, truncated toward zero.
Bytes samples(const float* v) {
  return (Bytes)__builtin_convertvector(clamp_to_samples(load<Floats>(v) * OUT_GAIN), Words);
}

// The low bytes of the 32-bit lanes of four vectors, in order.
Bytes low_bytes(const float* v) {
  return even_bytes(even_bytes(samples(v), samples(v + 4)),
                    even_bytes(samples(v + 8), samples(v + 12)));
}

}  // namespace

void pack_block_vector() {
  float* v = work_buf.data();
  const std::uint8_t* x = xfer_buf.data();
  for (std::size_t k = 0; k < POINTS; k += 16) {
    const Bytes a = load<Bytes>(x + k);
    const Bytes b = load<Bytes>(x + POINTS + k);
    // Bytes a0 b0 a1 b1 ..., each widened to 16 and then 32 bits with its sign.
    const Bytes pairs[2] = {
        VEC_SHUFFLE(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23),
        VEC_SHUFFLE(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31)};
    for (std::size_t h = 0; h < 2; ++h) {
      const Halves low = widen_low(pairs[h]);
      const Halves high = widen_high(pairs[h]);
      float* out = v + 2 * k + 16 * h;
      store(out, floats(widen_low(low)));
      store(out + 4, floats(widen_high(low)));
      store(out + 8, floats(widen_low(high)));
      store(out + 12, floats(widen_high(high)));
    }
  }
}

void unpack_block_vector() {
  const float* v = work_buf.data();
  std::uint8_t* x = xfer_buf.data();
  for (std::size_t k = 0; k < POINTS; k += 16) {
    // Samples a0 b0 a1 b1 ... a7 b7, then a8 b8 ... a15 b15.
    const Bytes first = low_bytes(v + 2 * k);
    const Bytes second = low_bytes(v + 2 * k + 16);
    store(x + k, even_bytes(first, second));
    store(x + POINTS + k, odd_bytes(first, second));
  }
}
#endif
