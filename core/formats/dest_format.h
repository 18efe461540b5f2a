// The destination's format: raw samples as the pipeline gives them, or a
// WAV, whose header this owns from first to last: mono samples at the
// source's rate after a 44-byte header, unsigned 8-bit with a pad byte after
// an odd count, or, with dest_bits 16, signed 16-bit holding each sample
// times 256. The header's sizes are the final ones where the source's
// length is known before it is read; else they are the placeholder readers
// take as "to the end", put right after the last sample where the
// destination can be rewound.
#pragma once

#include <cstddef>
#include <cstdint>

// What begin_destination_format wrote.
enum class HeaderStart {
  none,        // a raw destination: no header
  final,       // the sizes of the samples the destination will hold
  capped,      // more samples than a header can count: the largest sizes it can
  to_the_end,  // the source's length is not known: the placeholder sizes
};

// Before the first sample: `wav` as the front end chose it; `source_length`
// points to the source's bytes from where it is read, or is nullptr when
// that is not known before reading (a pipe). For a WAV, writes the header;
// its width is dest_bits as it stands now.
HeaderStart begin_destination_format(bool wav, const std::uint64_t* source_length);

// Writes `count` signed 8-bit samples to the destination, as they are for a
// raw destination and as unsigned bytes for a WAV.
void write_samples(const std::uint8_t* from, std::size_t count);

// What finish_destination_format did to the header.
enum class HeaderEnd {
  kept,            // its sizes were right, or it has none, or a write failed
  mended,          // rewound and written again with the final sizes
  stale,           // not rewindable: it keeps the length the source had at the start
  to_the_end,      // not rewindable: it keeps the placeholder sizes
  rewind_failed,   // rewindable, but moving back failed (`error` says why)
};

// After the last sample and before the destination is closed: a WAV's pad
// byte and, where the header's sizes are not the final ones and the
// destination is `rewindable` (a regular file), the header again. Flushes
// the destination; a failed write is left in io_failure like any other.
HeaderEnd finish_destination_format(bool rewindable, int& error);

// Forgets the destination's format, for a fresh run: raw samples.
void reset_dest_format();
