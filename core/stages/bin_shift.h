// The spectral stage: the frequency components of both channels of the
// block in work_buf move up by five transform bins.
#pragma once

#include "core/shared/buffers.h"
#include "core/vector/vector_stages.h"

// transform(+1), shift_spectrum(), transform(-1). Leaves work_buf in time
// order, scaled by 2048 (levelling removes the scale).
void spectral_stage(const PathStages& stages, WorkBuf& work_buf);

// Works on the spectrum in work_buf, in float indices (10 floats = 5 bins):
// for s = 2048 down to 11, work_buf[s] <- work_buf[s - 10], then
// work_buf[4096 - s] <- work_buf[4096 - s + 10]; then clears indices 0..9
// and 4087..4095. Not everything moves: the real parts of bins 5 and 2043
// (indices 10 and 4086) are copied on to 20 and 4076 and also stay where
// they are; index 2048 ends with the old value of 2058; the old values at 0
// and at 2038..2057 are dropped.
void shift_spectrum(WorkBuf& work_buf);
