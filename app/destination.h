// The destination, from its opening to its close: what it is written into,
// its format (a name ending in .wav or .wave, any case, is a WAV; "-" and
// the passed descriptors get raw samples; --type overrides the name) and, when it replaces a file, the
// rename at the end. Each failure and each warning is reported on standard
// error, naming the file.
#pragma once

#include <cstdint>

#include "app/options.h"

// After the source is open and the settings read: refuses a path whose name
// says another audio format (audio_name_of), or a WAV whose output is known
// to be more than a WAV holds, before anything is created or written; else
// opens the destination for writing only into dest_fd (it is never read)
// and writes a WAV's header. A path naming a regular file or nothing is
// replaced (open_destination_path) or, where that cannot be, written in
// place and truncated, once it is clear it is not the source. The two ends must not be the same file, block
// device, FIFO or pipe: that fails, with nothing written, and is found
// before an open that could wait. The same socket or character device (a
// terminal, the null device) may be both: it reads and writes apart.
// `type` and `bits` are the command line's (--type, --bits).
bool open_destination(const char* source_arg, const char* dest_arg, DestType type,
                      std::uint16_t bits);

// Whether the destination is written as a WAV: as --type says, else when its
// name ends in .wav or .wave and it is no passed `descriptor`.
bool writes_wav(DestType type, const char* dest_arg, bool descriptor);

// After the last sample: a WAV's pad byte (where its header states the
// count) and, where its header's sizes are
// not the final ones and the destination is a file, the header again; then
// everything written out. False, after reporting it, when the destination
// cannot be rewound; a failed write is left in io_failure like any other.
bool complete_destination(const char* dest_arg);

// After a failed write: when it failed as the output grew past what a WAV
// can hold, reports that (naming the limit and the raw alternative): true.
// Else false, and the failure is the run's to report.
bool report_wav_overflow(const char* dest_arg);

// Ends the destination: closes it and, when it replaces a file, renames the
// new file over the old one only if everything before succeeded (`written`);
// otherwise the new file is removed. False, after reporting it, when the
// close or the rename fails.
bool close_destination(const char* dest_arg, bool written);
