// The caller's standard streams.
#pragma once

// Fills whichever of descriptors 0, 1 and 2 the caller left closed with
// something that can hold no sample (see fill_closed_descriptor), and
// remembers which they were; all three are binary then. Afterwards every
// file the command opens lands above them, so no message or banner can ever
// be written into a sample file. Call before anything is opened. False when
// a closed one cannot be filled: the command must not run then.
bool guard_standard_descriptors();

// True when descriptor `fd` (0, 1 or 2) was closed when the command started.
bool was_closed_at_start(int fd);
