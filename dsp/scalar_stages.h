// The plain loops of the hot stages, each in the file of its stage: the
// scalar path's stage table (dsp/vector/stages.h) and the reference that
// every vector path matches bit for bit. The stages themselves call them
// through path_stages(), never directly.
#pragma once

#include <cstdint>

void scalar_transform(std::int16_t direction);  // dsp/transform.cpp
float scalar_block_peak();                       // dsp/level_and_fade.cpp
void scalar_divide_block(float divisor);         // dsp/level_and_fade.cpp
void scalar_pack_block();                        // dsp/framing.cpp
void scalar_unpack_block();                      // dsp/framing.cpp
