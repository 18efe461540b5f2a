/*
 * Defines the shared buffers, zeroed at start, and the shared settings with their starting values.
 */
#include "core/shared/buffers.h"

std::array<std::uint8_t, BLOCK_BYTES> xfer_buf{};
alignas(64) std::array<float, WORK_LEN> work_buf{};
std::array<float, FADE_LEN> fade_table{};

std::int16_t cutoff = 100;
std::int16_t resonance = 1;
std::int16_t distort = 1;
std::int16_t click = 0;
std::uint16_t dest_bits = 8;
std::uint8_t gate_peak = 0;
