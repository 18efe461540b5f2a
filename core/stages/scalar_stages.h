// The plain loops of the hot stages, each in the file of its stage: the
// scalar path's stage table (cpu_path.cpp) and the reference that every
// vector path matches bit for bit. The stages themselves call them through
// path_stages(), never directly.
#pragma once

#include <cstdint>

void scalar_transform(std::int16_t direction);        // transform.cpp
float scalar_block_peak();                             // level_and_fade.cpp
void scalar_divide_block(float divisor);               // level_and_fade.cpp
void scalar_pack_block(const std::uint8_t* samples);  // framing.cpp
void scalar_unpack_block(std::uint8_t* samples);      // framing.cpp
