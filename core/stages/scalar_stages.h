// The plain loops of the hot stages, each in the file of its stage: the
// scalar path's stage table (cpu_path.cpp) and the reference that every
// vector path matches bit for bit. The stages themselves call them through
// the table of the path they are handed, never directly.
#pragma once

#include <cstdint>

#include "core/shared/buffers.h"

void scalar_transform(WorkBuf& work_buf, std::int16_t direction);            // transform.cpp
float scalar_block_peak(const WorkBuf& work_buf);                             // level_and_fade.cpp
void scalar_divide_block(WorkBuf& work_buf, float divisor);                   // level_and_fade.cpp
void scalar_pack_block(const std::uint8_t* samples, WorkBuf& work_buf);      // framing.cpp
void scalar_unpack_block(const WorkBuf& work_buf, std::uint8_t* samples);    // framing.cpp
