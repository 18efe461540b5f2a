// The source's format: what its first bytes say it holds, and its samples as
// the block pipeline takes them, signed 8-bit mono. Raw samples pass through
// untouched; a WAV's frames become such samples (wav_frames.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/formats/containers.h"

// What read_source_format found.
struct SourceFormat {
  // A read of the source failed (io_failure and io_error say how); nothing
  // else here is meant then.
  bool read_failed = false;
  Signature signature;
  // For a WAV: nullptr when its samples can be read, else what is wrong with
  // it, and whether that is an encoding sox can convert into one the command
  // reads.
  const char* wav_fault = nullptr;
  bool convertible = false;
};

// Reads the source's first SIGNATURE_BYTES bytes and, for a WAV, its chunks
// up to the start of the samples, skipping all but `fmt ` and `data`. The
// first bytes of a raw source are kept for read_samples, so none is lost,
// even from a pipe.
SourceFormat read_source_format();

// The source's samples per second: a WAV's own, 8000 for raw samples.
std::uint32_t source_rate();

// The samples the source gives when it holds `length` bytes from where its
// reading began (a WAV gives one per whole frame of its data chunk that is
// there).
std::uint64_t samples_in_source(std::uint64_t length);

// Up to `count` signed 8-bit mono samples of the source into `to`; fewer only
// at its end or on a read failure.
std::size_t read_samples(std::uint8_t* to, std::size_t count);

// The next `count` samples where the source's own bytes are those samples
// and already lie whole in the read buffer (read_source_in_place): raw
// samples past the first bytes. nullptr, with nothing taken, anywhere else,
// where read_samples reads them.
const std::uint8_t* read_samples_in_place(std::size_t count);

// Forgets the source's format, for a fresh run: raw samples.
void reset_source_format();
