#include "core/formats/dest_format.h"

#include <algorithm>
#include <array>

#include "core/formats/source_format.h"
#include "core/formats/wav_header.h"
#include "core/io/sample_io.h"
#include "core/shared/buffers.h"

namespace {

bool dest_is_wav = false;
std::uint16_t sample_bytes = 1;       // a WAV's bytes per sample: 1 or 2
std::uint64_t dest_samples = 0;       // samples written so far
std::uint32_t header_data_bytes = 0;  // what the header written says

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

std::uint64_t data_bytes_of(std::uint64_t samples) { return samples * sample_bytes; }

}  // namespace

HeaderStart begin_destination_format(bool wav, const std::uint64_t* source_length) {
  dest_is_wav = wav;
  sample_bytes = dest_bits == 16 ? 2 : 1;
  if (!wav) return HeaderStart::none;
  if (source_length == nullptr) {
    write_header(WAV_UNKNOWN_DATA_BYTES);
    return HeaderStart::to_the_end;
  }
  // The bursts at both ends come with the source's samples.
  const std::uint64_t bytes = data_bytes_of(samples_in_source(*source_length) + 2 * BURST_BYTES);
  if (bytes > WAV_MAX_DATA_BYTES) {
    write_header(WAV_MAX_DATA_BYTES);
    return HeaderStart::capped;
  }
  write_header(static_cast<std::uint32_t>(bytes));
  return HeaderStart::final;
}

void write_samples(const std::uint8_t* from, std::size_t count) {
  if (!dest_is_wav) {
    write_dest(from, count);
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

HeaderEnd finish_destination_format(bool rewindable, int& error) {
  error = 0;
  if (dest_is_wav && data_bytes_of(dest_samples) % 2 != 0) {
    const std::uint8_t pad = 0;
    write_dest(&pad, 1);
  }
  flush_dest();
  if (!dest_is_wav || io_failed()) return HeaderEnd::kept;
  const auto final_bytes = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(data_bytes_of(dest_samples), WAV_MAX_DATA_BYTES));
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
}
