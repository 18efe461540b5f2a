// The destination's format: raw samples as the pipeline gives them, or a
// WAV, whose header this owns from first to last: mono samples at the
// source's rate after a 44-byte header, unsigned 8-bit or, with dest_bits
// 16 in the run's settings, signed 16-bit holding each sample times 256, and a pad byte after an
// odd count of data bytes where the header states it. The header's sizes are
// the final ones where the source's
// length is known before it is read; else they are the placeholder readers
// take as "to the end", put right after the last sample where the
// destination can be rewound.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/formats/source_format.h"
#include "core/io/sample_io.h"
#include "core/shared/buffers.h"

// What begin_destination_format wrote.
enum class HeaderStart {
  none,        // a raw destination: no header
  final,       // the sizes of the samples the destination will hold
  to_the_end,  // the source's length is not known: the placeholder sizes
};

// What finish_destination_format did to the header.
enum class HeaderEnd {
  kept,            // its sizes were right, or it has none, or a write failed
  mended,          // rewound and written again with the final sizes
  stale,           // not rewindable: it keeps the length the source had at the start
  to_the_end,      // not rewindable: it keeps the placeholder sizes
  rewind_failed,   // rewindable, but moving back failed (`error` says why)
};

// One run's destination format, writing through the run's SampleIo, with
// the source's rate and length from its SourceFormatReader and the width
// from the settings in force.
class DestFormatWriter {
 public:
  DestFormatWriter(SampleIo& io, const SourceFormatReader& source, const RunSettings& settings)
      : io_(io), source_(source), settings_(settings) {}

  // Whether a WAV can hold the output of a source of `source_length` bytes
  // (nullptr: not known before reading, which a WAV may then hold): its
  // sizes are 32-bit, so at most WAV_MAX_DATA_BYTES bytes of samples at the
  // width dest_bits gives. Asked before the destination is opened, so that
  // an output too large is refused with nothing written.
  bool wav_can_hold(const std::uint64_t* source_length) const;

  // Before the first sample: `wav` as the front end chose it;
  // `source_length` points to the source's bytes from where it is read, or
  // is nullptr when that is not known before reading (a pipe). For a WAV,
  // writes the header; its width is dest_bits as it stands now. A source
  // whose length is known must fit (wav_can_hold).
  HeaderStart begin_destination_format(bool wav, const std::uint64_t* source_length);

  // Writes `count` signed 8-bit samples to the destination, as they are for
  // a raw destination and in the WAV's encoding for a WAV. Samples that
  // would take a WAV past WAV_MAX_DATA_BYTES bytes are not written: the
  // writes fail (EFBIG) and wav_overflowed() tells why.
  void write_samples(const std::uint8_t* from, std::size_t count);

  // Room for the next `count` samples in the destination's write buffer
  // where a raw destination takes them as they are (dest_space): they are
  // made there, and samples_written(count) writes them as write_samples
  // would. nullptr for a WAV, which encodes them, and where dest_space gives
  // none.
  std::uint8_t* samples_space(std::size_t count);
  void samples_written(std::size_t count);

  // True once a WAV destination was given more samples than it can hold.
  bool wav_overflowed() const { return overflowed_; }

  // After the last sample and before the destination is closed: a WAV's pad
  // byte, where its header states the sizes (a header left saying "to the end"
  // gets none, as readers would take it for a sample) and, where the header's
  // sizes are not the final ones and the
  // destination is `rewindable` (a regular file), the header again. Flushes
  // the destination; a failed write is left in io_failure like any other.
  HeaderEnd finish_destination_format(bool rewindable, int& error);

  // Forgets the destination's format, for a fresh run: raw samples.
  void reset_dest_format();

 private:
  void write_header(std::uint32_t data_bytes);
  std::uint16_t bytes_per_sample() const;
  std::uint64_t output_bytes(std::uint64_t length) const;

  SampleIo& io_;
  const SourceFormatReader& source_;
  const RunSettings& settings_;
  bool dest_is_wav_ = false;
  std::uint16_t sample_bytes_ = 1;       // a WAV's bytes per sample: 1 or 2
  std::uint64_t dest_samples_ = 0;       // samples written so far
  std::uint32_t header_data_bytes_ = 0;  // what the header written says
  bool overflowed_ = false;              // given more samples than a WAV holds
  // A WAV destination's samples in its encoding, a block at a time: unsigned
  // bytes, or 16-bit little-endian values 256 times the signed sample (a low
  // byte of 0, then the sample itself). Only what was encoded is written.
  std::array<std::uint8_t, 2 * BLOCK_BYTES> encoded_;
};
