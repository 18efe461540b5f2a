#include "dsp/sample_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dsp/sample_io.h"
#include "dsp/wav_frames.h"

Container source_container = Container::raw;
WavLayout source_layout;
std::uint64_t source_data_left = 0;
std::uint64_t source_header_bytes = 0;
bool dest_is_wav = false;
std::uint64_t dest_samples = 0;

namespace {

constexpr std::size_t CHUNK_HEAD_BYTES = 8;

// A raw source's first bytes, read to classify it, handed out before the rest.
std::array<std::uint8_t, SIGNATURE_BYTES> start_bytes{};
std::size_t start_size = 0;
std::size_t start_given = 0;

// A WAV source's frames as read, 64 KiB at a time, before they become
// samples; and a WAV destination's samples as unsigned bytes, a block at a
// time.
std::array<std::uint8_t, 16 * 4096> frame_bytes{};
std::array<std::uint8_t, 4096> unsigned_bytes{};

std::size_t read_counted(std::uint8_t* to, std::size_t count) {
  const std::size_t got = read_source(to, count);
  source_header_bytes += got;
  return got;
}

// Reads and drops `count` bytes; false when the source ends first.
bool skip(std::uint64_t count) {
  while (count > 0) {
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, frame_bytes.size()));
    if (read_counted(frame_bytes.data(), take) != take) return false;
    count -= take;
  }
  return true;
}

// Frames from the data chunk, never beyond its stated size. Whole frames
// only come out: a frame cut short by the end of the source is dropped.
std::size_t read_wav_samples(std::uint8_t* to, std::size_t count) {
  std::size_t done = 0;
  while (done < count && source_data_left > 0) {
    const std::uint64_t frames_wanted = count - done;
    const std::uint64_t want = std::min<std::uint64_t>(
        {frames_wanted * source_layout.block_align, source_data_left, frame_bytes.size()});
    // Bytes of a frame begun in an earlier call count against the first frame.
    const std::size_t got = read_source(frame_bytes.data(), static_cast<std::size_t>(want));
    if (got == 0) break;
    source_data_left -= got;
    done += convert_frames(source_layout, frame_bytes.data(), got, to + done);
  }
  return done;
}

}  // namespace

void read_source_start() {
  start_size = read_source_no_further(start_bytes.data(), start_bytes.size());
  start_given = 0;
  source_header_bytes = start_size;
  source_container = container_of(start_bytes.data(), start_size);
}

const char* read_wav_header(bool* unsupported) {
  *unsupported = false;
  start_given = start_size;
  std::array<std::uint8_t, FMT_BODY_BYTES> fmt{};
  bool have_fmt = false;
  for (;;) {
    std::uint8_t head[CHUNK_HEAD_BYTES];
    const std::size_t got = read_counted(head, sizeof head);
    if (io_failed()) return nullptr;
    if (got < sizeof head) {
      if (got > 0) return "its header is cut short";
      return have_fmt ? "it has no data chunk" : "it has no fmt chunk";
    }
    const std::uint32_t size = le32(head + 4);
    const std::uint64_t padded = size + static_cast<std::uint64_t>(size & 1u);
    if (std::memcmp(head, "data", 4) == 0) {
      if (!have_fmt) return "its data chunk comes before its fmt chunk";
      source_data_left = size;
      return nullptr;
    }
    if (std::memcmp(head, "fmt ", 4) == 0 && !have_fmt) {
      const std::size_t keep = std::min<std::size_t>(size, fmt.size());
      if (read_counted(fmt.data(), keep) != keep || !skip(padded - keep)) {
        return io_failed() ? nullptr : "its header is cut short";
      }
      const FmtFault fault = read_fmt_chunk(fmt.data(), size, source_layout);
      if (fault.what != nullptr) {
        *unsupported = fault.unsupported;
        return fault.what;
      }
      have_fmt = true;
    } else if (!skip(padded)) {
      if (io_failed()) return nullptr;
      return have_fmt ? "it has no data chunk" : "it has no fmt chunk";
    }
  }
}

std::size_t read_samples(std::uint8_t* to, std::size_t count) {
  if (source_container == Container::wav) return read_wav_samples(to, count);
  std::size_t done = 0;
  if (start_given < start_size) {
    done = std::min(count, start_size - start_given);
    std::memcpy(to, start_bytes.data() + start_given, done);
    start_given += done;
  }
  return done + read_source(to + done, count - done);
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

void write_wav_pad() {
  if (!dest_is_wav || dest_samples % 2 == 0) return;
  const std::uint8_t pad = 0;
  write_dest(&pad, 1);
}

void reset_sample_format() {
  source_container = Container::raw;
  source_layout = WavLayout{};
  source_data_left = 0;
  source_header_bytes = 0;
  start_size = 0;
  start_given = 0;
  dest_is_wav = false;
  dest_samples = 0;
  reset_frames();
}
