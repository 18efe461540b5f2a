#include "core/formats/dest_format.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/formats/source_format.h"
#include "core/formats/wav_header.h"
#include "core/io/sample_io.h"
#include "core/shared/buffers.h"

namespace {

bool dest_is_wav = false;
std::uint16_t sample_bytes = 1;       // a WAV's bytes per sample: 1 or 2
std::uint64_t dest_samples = 0;       // samples written so far
std::uint32_t header_data_bytes = 0;  // what the header written says
bool overflowed = false;              // given more samples than a WAV holds

// A WAV destination's samples in its encoding, a block at a time: unsigned
// bytes, or 16-bit little-endian values 256 times the signed sample (a low
// byte of 0, then the sample itself).
std::array<std::uint8_t, 2 * BLOCK_BYTES> encoded{};

void write_header(std::uint32_t data_bytes) {
  const auto header =
      wav_header(source_rate(), data_bytes, static_cast<std::uint16_t>(8 * sample_bytes));
  write_dest(header.data(), header.size());
  header_data_bytes = data_bytes;
}

// A WAV's bytes per sample at the width the settings ask for.
std::uint16_t bytes_per_sample() { return dest_bits == 16 ? 2 : 1; }

// The output's data bytes for a source of `length` bytes: the bursts at both
// ends come with the source's own samples.
std::uint64_t output_bytes(std::uint64_t length) {
  return (samples_in_source(length) + 2 * BURST_BYTES) * bytes_per_sample();
}

}  // namespace

bool wav_can_hold(const std::uint64_t* source_length) {
  return source_length == nullptr || output_bytes(*source_length) <= WAV_MAX_DATA_BYTES;
}

HeaderStart begin_destination_format(bool wav, const std::uint64_t* source_length) {
  dest_is_wav = wav;
  sample_bytes = bytes_per_sample();
  if (!wav) return HeaderStart::none;
  if (source_length == nullptr) {
    write_header(WAV_UNKNOWN_DATA_BYTES);
    return HeaderStart::to_the_end;
  }
  write_header(static_cast<std::uint32_t>(
      std::min<std::uint64_t>(output_bytes(*source_length), WAV_MAX_DATA_BYTES)));
  return HeaderStart::final;
}

bool wav_overflowed() { return overflowed; }

void write_samples(const std::uint8_t* from, std::size_t count) {
  if (!dest_is_wav) {
    write_dest(from, count);
    return;
  }
  if (count * sample_bytes > WAV_MAX_DATA_BYTES - dest_samples * sample_bytes) {
    overflowed = true;
    fail_writes(EFBIG);
    return;
  }
  dest_samples += count;
  while (count > 0) {
    const std::size_t take = std::min(count, BLOCK_BYTES);
    if (sample_bytes == 2) {
      for (std::size_t i = 0; i < take; ++i) {
        encoded[2 * i] = 0;
        encoded[2 * i + 1] = from[i];
      }
    } else {
      for (std::size_t i = 0; i < take; ++i) encoded[i] = from[i] ^ 0x80u;
    }
    write_dest(encoded.data(), take * sample_bytes);
    from += take;
    count -= take;
  }
}

std::uint8_t* samples_space(std::size_t count) {
  return dest_is_wav ? nullptr : dest_space(count);
}

void samples_written(std::size_t count) { dest_filled(count); }

HeaderEnd finish_destination_format(bool rewindable, int& error) {
  error = 0;
  // Readers of a header that says "to the end" would take the pad byte for
  // one more sample: it goes only where the sizes are stated, or will be.
  const bool sizes_stated = header_data_bytes != WAV_UNKNOWN_DATA_BYTES || rewindable;
  if (dest_is_wav && (dest_samples * sample_bytes) % 2 != 0 && sizes_stated) {
    const std::uint8_t pad = 0;
    write_dest(&pad, 1);
  }
  flush_dest();
  if (!dest_is_wav || io_failed()) return HeaderEnd::kept;
  const auto final_bytes = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(dest_samples * sample_bytes, WAV_MAX_DATA_BYTES));
  if (final_bytes == header_data_bytes) return HeaderEnd::kept;
  if (!rewindable) {
    return header_data_bytes == WAV_UNKNOWN_DATA_BYTES ? HeaderEnd::to_the_end
                                                       : HeaderEnd::stale;
  }
  if (!rewind_dest(error)) return io_failed() ? HeaderEnd::kept : HeaderEnd::rewind_failed;
  // A failed write is the destination's write failure, which the run reports.
  write_header(final_bytes);
  flush_dest();
  return HeaderEnd::mended;
}

void reset_dest_format() {
  dest_is_wav = false;
  sample_bytes = 1;
  dest_samples = 0;
  header_data_bytes = 0;
  overflowed = false;
}
