// The formats of the two sample files, as the front end meets them: the
// source's is read from its first bytes as soon as it is open, so a source
// that cannot be read is refused before the destination is looked at; the
// destination's is chosen by its name (a name ending in .wav, any case, is
// a WAV; "-" and the standard descriptors' names stay raw). Each failure is
// reported on standard error, naming the file.
#pragma once

// After the source is open and before the destination is looked at: reads
// the source's signature and, for a WAV, its header up to the samples.
// False, after reporting it, for a source that cannot be read: a bad or
// unsupported WAV, another container, a *.wav without a WAV header, a read
// that fails.
bool read_source_format(const char* source_arg);

// Before the first write: for a destination named *.wav, writes its header,
// at the source WAV's rate or 8000 for raw samples. Its sizes are the final
// ones where the source's length is known, else the placeholder readers
// take as "to the end", with a warning when the destination cannot be
// rewound to mend them afterwards.
void begin_destination_format(const char* dest_arg);

// After the last sample and before the destination is closed: a WAV's pad
// byte and, where the header's sizes are not the final ones and the
// destination is a file, the header again. Flushes the destination. False,
// after reporting it, when the destination cannot be rewound; a failed write
// is left in io_failed like any other.
bool finish_destination_format(const char* dest_arg);
