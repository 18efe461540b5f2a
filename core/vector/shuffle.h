// VEC_SHUFFLE(a, b, lanes...): the vector of the lanes of a (numbered from 0)
// and b (numbered after a's) named by `lanes`, as many as a has, of a's type.
// GCC 12 and Clang have __builtin_shufflevector for it; GCC 11 has
// __builtin_shuffle, which takes the lane numbers as a vector of integers of
// the lanes' width.
#pragma once

#if defined(__clang__) || __GNUC__ >= 12

#define VEC_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)

#else

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <std::size_t LaneBytes, std::size_t Bytes>
struct LaneNumbersOf;
template <std::size_t Bytes>
struct LaneNumbersOf<1, Bytes> {
  typedef std::int8_t type __attribute__((vector_size(Bytes)));
};
template <std::size_t Bytes>
struct LaneNumbersOf<2, Bytes> {
  typedef std::int16_t type __attribute__((vector_size(Bytes)));
};
template <std::size_t Bytes>
struct LaneNumbersOf<4, Bytes> {
  typedef std::int32_t type __attribute__((vector_size(Bytes)));
};
template <std::size_t Bytes>
struct LaneNumbersOf<8, Bytes> {
  typedef std::int64_t type __attribute__((vector_size(Bytes)));
};
template <typename V>
using LaneNumbers = typename LaneNumbersOf<sizeof(V{}[0]), sizeof(V)>::type;

#define VEC_SHUFFLE(a, b, ...) \
  __builtin_shuffle(a, b, LaneNumbers<std::remove_cvref_t<decltype(a)>>{__VA_ARGS__})

#endif
