// A run's settings put where the stages and the destination's format read
// them.
#pragma once

#include "core/shared/buffers.h"

// Sets cutoff, resonance, distort, click, dest_bits and gate_peak from
// `settings`, whose values must lie in their ranges (buffers.h).
void use_settings(const Settings& settings);
