// VEC_SHUFFLE(a, b, lanes...): the vector of the lanes of a (numbered from 0)
// and b (numbered after a's) named by `lanes`, as many as a has, of a's type.
#pragma once

#define VEC_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
