// The source's format: what its first bytes say it holds, and its samples as
// the block pipeline takes them, signed 8-bit mono. Raw samples pass through
// untouched; a WAV's frames become such samples (wav_frames.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include <array>

#include "core/formats/containers.h"
#include "core/formats/wav_frames.h"
#include "core/formats/wav_header.h"
#include "core/io/sample_io.h"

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

// One run's source format, reading through the run's SampleIo.
class SourceFormatReader {
 public:
  explicit SourceFormatReader(SampleIo& io) : io_(io) {}

  // Reads the source's first SIGNATURE_BYTES bytes and, for a WAV, its
  // chunks up to the start of the samples, skipping all but `fmt ` and
  // `data`. The first bytes of a raw source are kept for read_samples, so
  // none is lost, even from a pipe.
  SourceFormat read_source_format();

  // The source's samples per second: a WAV's own, 8000 for raw samples.
  std::uint32_t source_rate() const;

  // The samples the source gives when it holds `length` bytes from where its
  // reading began (a WAV gives one per whole frame of its data chunk that is
  // there).
  std::uint64_t samples_in_source(std::uint64_t length) const;

  // Up to `count` signed 8-bit mono samples of the source into `to`; fewer
  // only at its end or on a read failure.
  std::size_t read_samples(std::uint8_t* to, std::size_t count);

  // The next `count` samples where the source's own bytes are those samples
  // and already lie whole in the read buffer (read_source_in_place): raw
  // samples past the first bytes. nullptr, with nothing taken, anywhere
  // else, where read_samples reads them.
  const std::uint8_t* read_samples_in_place(std::size_t count);

  // Forgets the source's format, for a fresh run: raw samples.
  void reset_source_format();

 private:
  std::size_t read_counted(std::uint8_t* to, std::size_t count);
  bool skip(std::uint64_t count);
  const char* read_wav_chunks(bool& convertible);
  std::size_t read_wav_samples(std::uint8_t* to, std::size_t count);

  SampleIo& io_;
  Container source_container_ = Container::raw;
  // A WAV source's samples; the size its data chunk states (a size larger
  // than what follows runs to the end) and the bytes of it not read yet.
  WavLayout source_layout_;
  FrameState frames_;
  std::uint64_t data_bytes_stated_ = 0;
  std::uint64_t data_bytes_left_ = 0;
  // Bytes read from the source before its samples: the signature and a
  // WAV's chunks up to its data.
  std::uint64_t header_bytes_ = 0;
  // A raw source's first bytes, read to classify it: [start_next_,
  // start_size_) are handed out before the rest.
  std::array<std::uint8_t, SIGNATURE_BYTES> start_bytes_{};
  std::size_t start_size_ = 0;
  std::size_t start_next_ = 0;
  // A WAV source's frames as read, 64 KiB at a time, before they become
  // samples; only what a read put there is used.
  std::array<std::uint8_t, 16 * 4096> frame_bytes_;
};
