#include "core/formats/dest_format.h"

#include <algorithm>
#include <array>

#include "core/formats/source_format.h"
#include "core/formats/wav_header.h"
#include "core/io/sample_io.h"
#include "core/shared/buffers.h"

namespace {

bool dest_is_wav = false;
std::uint64_t dest_samples = 0;     // samples written so far
std::uint32_t header_data_bytes = 0;  // what the header written says

// A WAV destination's samples as unsigned bytes, a block at a time.
std::array<std::uint8_t, BLOCK_BYTES> unsigned_bytes{};

void write_header(std::uint32_t data_bytes) {
  const auto header = wav_header(source_rate(), data_bytes);
  write_dest(header.data(), header.size());
  header_data_bytes = data_bytes;
}

}  // namespace

HeaderStart begin_destination_format(bool wav, const std::uint64_t* source_length) {
  dest_is_wav = wav;
  if (!wav) return HeaderStart::none;
  if (source_length == nullptr) {
    write_header(WAV_UNKNOWN_DATA_BYTES);
    return HeaderStart::to_the_end;
  }
  // The bursts at both ends come with the source's samples.
  const std::uint64_t samples = samples_in_source(*source_length) + 2 * BURST_BYTES;
  if (samples > WAV_MAX_DATA_BYTES) {
    write_header(WAV_MAX_DATA_BYTES);
    return HeaderStart::capped;
  }
  write_header(static_cast<std::uint32_t>(samples));
  return HeaderStart::final;
}

void write_samples(const std::uint8_t* from, std::size_t count) {
  if (!dest_is_wav) {
    write_dest(from, count);
    return;
  }
  dest_samples += count;
  while (count > 0) {
    const std::size_t take = std::min(count, unsigned_bytes.size());
    for (std::size_t i = 0; i < take; ++i) unsigned_bytes[i] = from[i] ^ 0x80u;
    write_dest(unsigned_bytes.data(), take);
    from += take;
    count -= take;
  }
}

HeaderEnd finish_destination_format(bool rewindable, int& error) {
  error = 0;
  if (dest_is_wav && dest_samples % 2 != 0) {
    const std::uint8_t pad = 0;
    write_dest(&pad, 1);
  }
  flush_dest();
  if (!dest_is_wav || io_failed()) return HeaderEnd::kept;
  const auto final_bytes =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(dest_samples, WAV_MAX_DATA_BYTES));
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
  dest_samples = 0;
  header_data_bytes = 0;
}
