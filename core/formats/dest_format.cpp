#include "core/formats/dest_format.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/formats/source_format.h"
#include "core/formats/wav_header.h"
#include "core/io/sample_io.h"
#include "core/shared/buffers.h"

void DestFormatWriter::write_header(std::uint32_t data_bytes) {
  const auto header = wav_header(source_.source_rate(), data_bytes,
                                 static_cast<std::uint16_t>(8 * sample_bytes_));
  io_.write_dest(header.data(), header.size());
  header_data_bytes_ = data_bytes;
}

// A WAV's bytes per sample at the width the settings ask for.
std::uint16_t DestFormatWriter::bytes_per_sample() const {
  return settings_.dest_bits == 16 ? 2 : 1;
}

// The output's data bytes for a source of `length` bytes: the bursts at both
// ends come with the source's own samples.
std::uint64_t DestFormatWriter::output_bytes(std::uint64_t length) const {
  return (source_.samples_in_source(length) + 2 * BURST_BYTES) * bytes_per_sample();
}

bool DestFormatWriter::wav_can_hold(const std::uint64_t* source_length) const {
  return source_length == nullptr || output_bytes(*source_length) <= WAV_MAX_DATA_BYTES;
}

HeaderStart DestFormatWriter::begin_destination_format(bool wav, const std::uint64_t* source_length) {
  dest_is_wav_ = wav;
  sample_bytes_ = bytes_per_sample();
  if (!wav) return HeaderStart::none;
  if (source_length == nullptr) {
    write_header(WAV_UNKNOWN_DATA_BYTES);
    return HeaderStart::to_the_end;
  }
  write_header(static_cast<std::uint32_t>(
      std::min<std::uint64_t>(output_bytes(*source_length), WAV_MAX_DATA_BYTES)));
  return HeaderStart::final;
}

void DestFormatWriter::write_samples(const std::uint8_t* from, std::size_t count) {
  if (!dest_is_wav_) {
    io_.write_dest(from, count);
    return;
  }
  if (count * sample_bytes_ > WAV_MAX_DATA_BYTES - dest_samples_ * sample_bytes_) {
    overflowed_ = true;
    io_.fail_writes(EFBIG);
    return;
  }
  dest_samples_ += count;
  while (count > 0) {
    const std::size_t take = std::min(count, BLOCK_BYTES);
    if (sample_bytes_ == 2) {
      for (std::size_t i = 0; i < take; ++i) {
        encoded_[2 * i] = 0;
        encoded_[2 * i + 1] = from[i];
      }
    } else {
      for (std::size_t i = 0; i < take; ++i) encoded_[i] = from[i] ^ 0x80u;
    }
    io_.write_dest(encoded_.data(), take * sample_bytes_);
    from += take;
    count -= take;
  }
}

std::uint8_t* DestFormatWriter::samples_space(std::size_t count) {
  return dest_is_wav_ ? nullptr : io_.dest_space(count);
}

void DestFormatWriter::samples_written(std::size_t count) { io_.dest_filled(count); }

HeaderEnd DestFormatWriter::finish_destination_format(bool rewindable, int& error) {
  error = 0;
  // Readers of a header that says "to the end" would take the pad byte for
  // one more sample: it goes only where the sizes are stated, or will be.
  const bool sizes_stated = header_data_bytes_ != WAV_UNKNOWN_DATA_BYTES || rewindable;
  if (dest_is_wav_ && (dest_samples_ * sample_bytes_) % 2 != 0 && sizes_stated) {
    const std::uint8_t pad = 0;
    io_.write_dest(&pad, 1);
  }
  io_.flush_dest();
  if (!dest_is_wav_ || io_.io_failed()) return HeaderEnd::kept;
  const auto final_bytes = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(dest_samples_ * sample_bytes_, WAV_MAX_DATA_BYTES));
  if (final_bytes == header_data_bytes_) return HeaderEnd::kept;
  if (!rewindable) {
    return header_data_bytes_ == WAV_UNKNOWN_DATA_BYTES ? HeaderEnd::to_the_end
                                                       : HeaderEnd::stale;
  }
  if (!io_.rewind_dest(error)) return io_.io_failed() ? HeaderEnd::kept : HeaderEnd::rewind_failed;
  // A failed write is the destination's write failure, which the run reports.
  write_header(final_bytes);
  io_.flush_dest();
  return HeaderEnd::mended;
}

void DestFormatWriter::reset_dest_format() {
  dest_is_wav_ = false;
  sample_bytes_ = 1;
  dest_samples_ = 0;
  header_data_bytes_ = 0;
  overflowed_ = false;
}
