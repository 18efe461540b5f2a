#include "core/formats/source_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/formats/wav_frames.h"
#include "core/formats/wav_header.h"
#include "core/io/sample_io.h"

namespace {

constexpr std::uint32_t RAW_SOURCE_RATE = 8000;
constexpr std::size_t CHUNK_HEAD_BYTES = 8;

Container source_container = Container::raw;
// A WAV source's samples; the size its data chunk states (a size larger than
// what follows runs to the end) and the bytes of it not read yet.
WavLayout source_layout;
std::uint64_t data_bytes_stated = 0;
std::uint64_t data_bytes_left = 0;
// Bytes read from the source before its samples: the signature and a WAV's
// chunks up to its data.
std::uint64_t header_bytes = 0;

// A raw source's first bytes, read to classify it: [start_next, start_size)
// are handed out before the rest.
std::array<std::uint8_t, SIGNATURE_BYTES> start_bytes{};
std::size_t start_size = 0;
std::size_t start_next = 0;

// A WAV source's frames as read, 64 KiB at a time, before they become
// samples.
std::array<std::uint8_t, 16 * 4096> frame_bytes{};

std::size_t read_counted(std::uint8_t* to, std::size_t count) {
  const std::size_t got = read_source(to, count);
  header_bytes += got;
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

// A WAV's chunks up to the start of its samples: nullptr when they can be
// read (or a read failed, which io_failed tells), else what is wrong.
const char* read_wav_chunks(bool& convertible) {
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
      data_bytes_stated = size;
      data_bytes_left = size;
      return nullptr;
    }
    if (std::memcmp(head, "fmt ", 4) == 0 && !have_fmt) {
      const std::size_t keep = std::min<std::size_t>(size, fmt.size());
      if (read_counted(fmt.data(), keep) != keep || !skip(padded - keep)) {
        return io_failed() ? nullptr : "its header is cut short";
      }
      const FmtFault fault = read_fmt_chunk(fmt.data(), size, source_layout);
      if (fault.what != nullptr) {
        convertible = fault.unsupported;
        return fault.what;
      }
      have_fmt = true;
    } else if (!skip(padded)) {
      if (io_failed()) return nullptr;
      return have_fmt ? "it has no data chunk" : "it has no fmt chunk";
    }
  }
}

// Frames from the data chunk, never beyond its stated size. Whole frames
// only come out: a frame cut short by the end of the source is dropped.
std::size_t read_wav_samples(std::uint8_t* to, std::size_t count) {
  std::size_t done = 0;
  while (done < count && data_bytes_left > 0) {
    const std::uint64_t frames_wanted = count - done;
    const std::uint64_t want = std::min<std::uint64_t>(
        {frames_wanted * source_layout.block_align, data_bytes_left, frame_bytes.size()});
    // Bytes of a frame begun in an earlier call count against the first frame.
    const std::size_t got = read_source(frame_bytes.data(), static_cast<std::size_t>(want));
    if (got == 0) break;
    data_bytes_left -= got;
    done += convert_frames(source_layout, frame_bytes.data(), got, to + done);
  }
  return done;
}

}  // namespace

SourceFormat read_source_format() {
  SourceFormat format;
  start_size = read_source_no_further(start_bytes.data(), start_bytes.size());
  start_next = 0;
  header_bytes = start_size;
  format.signature = signature_of(start_bytes.data(), start_size);
  source_container = format.signature.container;
  if (source_container == Container::wav) {
    start_next = start_size;  // a WAV's first bytes are its header, not samples
    format.wav_fault = read_wav_chunks(format.convertible);
  }
  format.read_failed = io_failed();
  return format;
}

std::uint32_t source_rate() {
  return source_container == Container::wav ? source_layout.rate : RAW_SOURCE_RATE;
}

std::uint64_t samples_in_source(std::uint64_t length) {
  if (source_container != Container::wav) return length;
  const std::uint64_t after_header = length > header_bytes ? length - header_bytes : 0;
  return std::min(data_bytes_stated, after_header) / source_layout.block_align;
}

std::size_t read_samples(std::uint8_t* to, std::size_t count) {
  if (source_container == Container::wav) return read_wav_samples(to, count);
  const std::size_t given = std::min(count, start_size - start_next);
  std::memcpy(to, start_bytes.data() + start_next, given);
  start_next += given;
  return given + read_source(to + given, count - given);
}

const std::uint8_t* read_samples_in_place(std::size_t count) {
  if (source_container == Container::wav || start_next < start_size) return nullptr;
  return read_source_in_place(count);
}

void reset_source_format() {
  source_container = Container::raw;
  source_layout = WavLayout{};
  data_bytes_stated = 0;
  data_bytes_left = 0;
  header_bytes = 0;
  start_size = 0;
  start_next = 0;
  reset_frames();
}
