/*
 * Classifies a source by its first bytes, walks a WAV's chunks to its data, then hands out
 * samples. read_source_format must run first: it sets the layout, byte counts and kept first bytes
 * that the other methods rely on. Raw samples then come from start_bytes_ and after that from io_,
 * while a WAV's bytes pass through frame_bytes_ and convert_frames. A short read can mean the end
 * or a failure, so io_failed is asked to tell them apart.
 */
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

}  // namespace

std::size_t SourceFormatReader::read_counted(std::uint8_t* to, std::size_t count) {
  const std::size_t got = io_.read_source(to, count);
  header_bytes_ += got;
  return got;
}

// Reads and drops `count` bytes; false when the source ends first.
bool SourceFormatReader::skip(std::uint64_t count) {
  while (count > 0) {
    // frame_bytes_ can serve as scratch here, as no sample has been read into it before the data
    // chunk.
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, frame_bytes_.size()));
    if (read_counted(frame_bytes_.data(), take) != take) return false;
    count -= take;
  }
  return true;
}

// A WAV's chunks up to the start of its samples: nullptr when they can be
// read (or a read failed, which io_failed tells), else what is wrong.
const char* SourceFormatReader::read_wav_chunks(bool& convertible) {
  std::array<std::uint8_t, FMT_BODY_BYTES> fmt{};
  bool have_fmt = false;
  for (;;) {
    std::uint8_t head[CHUNK_HEAD_BYTES];
    const std::size_t got = read_counted(head, sizeof head);
    if (io_.io_failed()) return nullptr;
    if (got < sizeof head) {
      if (got > 0) return "its header is cut short";
      return have_fmt ? "it has no data chunk" : "it has no fmt chunk";
    }
    const std::uint32_t size = le32(head + 4);
    // Chunks are padded to an even length: a size of 5 takes 6 bytes. The sum is 64-bit, so
    // 0xFFFFFFFF becomes 2^32 and not 0.
    const std::uint64_t padded = size + static_cast<std::uint64_t>(size & 1u);
    if (std::memcmp(head, "data", 4) == 0) {
      if (!have_fmt) return "its data chunk comes before its fmt chunk";
      data_bytes_stated_ = size;
      data_bytes_left_ = size;
      return nullptr;
    }
    if (std::memcmp(head, "fmt ", 4) == 0 && !have_fmt) {
      // A longer chunk is cut to the bytes kept and the rest skipped; a shorter one leaves zeros
      // in fmt, and read_fmt_chunk gets the stated size.
      const std::size_t keep = std::min<std::size_t>(size, fmt.size());
      if (read_counted(fmt.data(), keep) != keep || !skip(padded - keep)) {
        return io_.io_failed() ? nullptr : "its header is cut short";
      }
      const FmtFault fault = read_fmt_chunk(fmt.data(), size, source_layout_);
      if (fault.what != nullptr) {
        convertible = fault.unsupported;
        return fault.what;
      }
      have_fmt = true;
    } else if (!skip(padded)) {
      if (io_.io_failed()) return nullptr;
      return have_fmt ? "it has no data chunk" : "it has no fmt chunk";
    }
  }
}

// Frames from the data chunk, never beyond its stated size. Whole frames
// only come out: a frame cut short by the end of the source is dropped.
std::size_t SourceFormatReader::read_wav_samples(std::uint8_t* to, std::size_t count) {
  std::size_t done = 0;
  while (done < count && data_bytes_left_ > 0) {
    const std::uint64_t frames_wanted = count - done;
    // With 16-bit stereo, 100 samples ask for 400 bytes. A partial frame held in frames_ is less
    // than one frame, so the bytes asked for never complete more than frames_wanted. The buffer's
    // size may split a frame; frames_ carries it to the next pass.
    const std::uint64_t want = std::min<std::uint64_t>(
        {frames_wanted * source_layout_.block_align, data_bytes_left_, frame_bytes_.size()});
    // Bytes of a frame begun in an earlier call count against the first frame.
    const std::size_t got = io_.read_source(frame_bytes_.data(), static_cast<std::size_t>(want));
    if (got == 0) break;
    data_bytes_left_ -= got;
    done += convert_frames(source_layout_, frames_, frame_bytes_.data(), got, to + done);
  }
  return done;
}

SourceFormat SourceFormatReader::read_source_format() {
  SourceFormat format;
  start_size_ = io_.read_source_no_further(start_bytes_.data(), start_bytes_.size());
  start_next_ = 0;
  // Assigned, not added: this read bypasses read_counted and starts the count.
  header_bytes_ = start_size_;
  format.signature = signature_of(start_bytes_.data(), start_size_);
  source_container_ = format.signature.container;
  if (source_container_ == Container::wav) {
    start_next_ = start_size_;  // a WAV's first bytes are its header, not samples
    format.wav_fault = read_wav_chunks(format.convertible);
  }
  format.read_failed = io_.io_failed();
  return format;
}

std::uint32_t SourceFormatReader::source_rate() const {
  return source_container_ == Container::wav ? source_layout_.rate : RAW_SOURCE_RATE;
}

std::uint64_t SourceFormatReader::samples_in_source(std::uint64_t length) const {
  if (source_container_ != Container::wav) return length;
  // A length within the header gives 0 instead of wrapping. With 1044 bytes, a 44-byte header,
  // 2000 stated and 2-byte frames, the result is 1000 / 2 = 500.
  const std::uint64_t after_header = length > header_bytes_ ? length - header_bytes_ : 0;
  return std::min(data_bytes_stated_, after_header) / source_layout_.block_align;
}

std::size_t SourceFormatReader::read_samples(std::uint8_t* to, std::size_t count) {
  if (source_container_ == Container::wav) return read_wav_samples(to, count);
  // The kept bytes go first: asked for 20 with 12 kept, it copies 12 and reads 8.
  const std::size_t given = std::min(count, start_size_ - start_next_);
  std::memcpy(to, start_bytes_.data() + start_next_, given);
  start_next_ += given;
  return given + io_.read_source(to + given, count - given);
}

const std::uint8_t* SourceFormatReader::read_samples_in_place(std::size_t count) {
  // Kept first bytes must leave through read_samples before this can give any, or samples would
  // come out of order.
  if (source_container_ == Container::wav || start_next_ < start_size_) return nullptr;
  return io_.read_source_in_place(count);
}

void SourceFormatReader::reset_source_format() {
  source_container_ = Container::raw;
  source_layout_ = WavLayout{};
  data_bytes_stated_ = 0;
  data_bytes_left_ = 0;
  header_bytes_ = 0;
  start_size_ = 0;
  start_next_ = 0;
  // Drops a half-gathered frame, which would otherwise mix into the next run's first sample.
  frames_ = FrameState{};
}
