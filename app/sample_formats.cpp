/*
 * Decides whether the source can be read, and puts a WAV header on the destination when one is
 * due. read_source_format must run first, as the length and layout it finds go into the header
 * that begin_destination_format writes. That header precedes the samples, so its size is a
 * forecast, kept in header_data_bytes. finish_destination_format compares the forecast with
 * dest_samples and, where they differ and the destination is a regular file, writes the header
 * again.
 */
#include "app/sample_formats.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/diagnostics.h"
#include "app/os_files.h"
#include "app/sample_files.h"
#include "dsp/buffers.h"
#include "dsp/sample_format.h"
#include "dsp/sample_io.h"

namespace {

constexpr std::uint32_t RAW_SOURCE_RATE = 8000;

// The source's bytes from where it stood when opened to its end, where that
// is known before it is read (a regular file).
bool source_length_known = false;
// Means something only while source_length_known is true.
std::uint64_t source_length = 0;

// What the destination's header says, and whether it can be mended after.
std::uint32_t header_data_bytes = 0;
bool dest_rewindable = false;

bool is_regular_file(int fd) {
  ObjectId id;
  return identify_open(fd, id) && id.kind == ObjectId::Kind::file;
}

// The bytes left in a regular file from its offset; the offset is kept.
void measure_source() {
  source_length_known = false;
  if (!is_regular_file(source_fd)) return;
  const std::int64_t at = seek_file(source_fd, 0, SEEK_CUR);
  const std::int64_t end = at < 0 ? -1 : seek_file(source_fd, 0, SEEK_END);
  // The length counts as known only if the offset was put back exactly, since reading goes on from
  // there.
  if (end < 0 || seek_file(source_fd, at, SEEK_SET) != at) return;
  // An offset past the end, such as 10 in a file of 4 bytes, leaves the length unknown instead of
  // wrapping below zero.
  source_length_known = end >= at;
  source_length = source_length_known ? static_cast<std::uint64_t>(end - at) : 0;
}

bool ends_in_wav(const char* name) {
  const std::string text(name);
  if (text.size() < 4) return false;
  std::string tail = text.substr(text.size() - 4);
  for (char& c : tail) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return tail == ".wav";
}

// The sox command that turns the source into a WAV the command reads. The
// type is named, as sox would otherwise go by the name's extension.
std::string sox_advice(const char* source_arg, const char* sox_type) {
  // "-" stays bare because sox takes it as standard input.
  const std::string source = std::string(source_arg) == "-" ? "-" : quoted(source_arg);
  return std::string("; convert it with sox first: sox -t ") + sox_type + " " + source +
         " -e signed-integer -b 16 converted.wav";
}

bool refuse(const char* source_arg, const std::string& why) {
  report("cannot read source " + quoted(source_arg) + ": " + why);
  return false;
}

bool refuse_failed_read(const char* source_arg) {
  return refuse(source_arg, error_text(io_error));
}

// Samples the destination will hold, where that is known now.
bool predicted_samples(std::uint64_t& samples) {
  if (!source_length_known) return false;
  std::uint64_t frames = source_length;
  if (source_container == Container::wav) {
    const std::uint64_t after_header =
        source_length > source_header_bytes ? source_length - source_header_bytes : 0;
    // The header may claim more data than the file has, so the smaller count holds. With 1044
    // bytes, a 44-byte header, 4000 bytes claimed and 4-byte frames, that is 1000 / 4 = 250; a
    // partial last frame is dropped.
    frames = std::min(source_data_left, after_header) / source_layout.block_align;
  }
  // One sample for each source frame, whatever its channels, plus 2 * BURST_BYTES more.
  samples = frames + 2 * BURST_BYTES;
  return true;
}

std::uint32_t header_size_for(std::uint64_t samples, const char* dest_arg) {
  // A sample takes one byte, so the count serves as the data size.
  if (samples <= WAV_MAX_DATA_BYTES) return static_cast<std::uint32_t>(samples);
  report("destination " + quoted(dest_arg) +
         " holds more samples than a WAV header can count; its header says \"to the end\"");
  return WAV_MAX_DATA_BYTES;
}

void write_header(std::uint32_t data_bytes) {
  const std::uint32_t rate =
      source_container == Container::wav ? source_layout.rate : RAW_SOURCE_RATE;
  const auto header = wav_header(rate, data_bytes);
  write_dest(header.data(), header.size());
  header_data_bytes = data_bytes;
}

}  // namespace

bool read_source_format(const char* source_arg) {
  // Must come before the first read, which would move the offset the length is measured from.
  measure_source();
  read_source_start();
  // Checked before the container, as a failed read says nothing reliable about the format.
  if (io_failed()) return refuse_failed_read(source_arg);
  switch (source_container) {
    case Container::raw:
      if (ends_in_wav(source_arg)) {
        return refuse(source_arg,
                      "it has no RIFF/WAVE header; if it holds raw samples, give it a name "
                      "that does not end in .wav");
      }
      return true;
    case Container::wav: {
      bool unsupported = false;
      const char* fault = read_wav_header(&unsupported);
      if (io_failed()) return refuse_failed_read(source_arg);
      if (fault == nullptr) return true;
      return refuse(source_arg, std::string("a WAV file, but ") + fault +
                                    (unsupported ? sox_advice(source_arg, "wav") : ""));
    }
    default:
      return refuse(source_arg, std::string(container_name(source_container)) +
                                    ", not a WAV or raw samples" +
                                    sox_advice(source_arg, container_sox_type(source_container)));
  }
}

void begin_destination_format(const char* dest_arg) {
  // A passed descriptor stays raw even when the argument that leads to it ends in .wav.
  dest_is_wav = ends_in_wav(dest_arg) && !destination_is_passed();
  if (!dest_is_wav) return;
  dest_rewindable = is_regular_file(dest_fd);
  std::uint64_t samples = 0;
  if (predicted_samples(samples)) {
    write_header(header_size_for(samples, dest_arg));
    return;
  }
  if (!dest_rewindable) {
    report("destination " + quoted(dest_arg) +
           " cannot be rewound to give its length afterwards; its WAV header says \"to the "
           "end\", as one written to a pipe does");
  }
  write_header(WAV_UNKNOWN_DATA_BYTES);
}

bool finish_destination_format(const char* dest_arg) {
  write_wav_pad();
  // Comes before the early return so that raw destinations are flushed too, and before the seek so
  // that pending samples don't land at the start of the file.
  flush_dest();
  if (!dest_is_wav || io_failed()) return true;
  const std::uint32_t final_bytes =
      dest_samples <= WAV_MAX_DATA_BYTES ? static_cast<std::uint32_t>(dest_samples)
                                         : WAV_MAX_DATA_BYTES;
  // Also true when both counts were capped at WAV_MAX_DATA_BYTES, so an oversized file keeps its
  // first header.
  if (final_bytes == header_data_bytes) return true;
  if (!dest_rewindable) {
    // A header with the placeholder was already warned about at the start; only a definite size
    // that proved wrong is reported here.
    if (header_data_bytes != WAV_UNKNOWN_DATA_BYTES) {
      report("source changed length while it was read; the WAV header of " + quoted(dest_arg) +
             " gives the length it had at the start");
    }
    return true;
  }
  if (seek_file(dest_fd, 0, SEEK_SET) != 0) {
    report("cannot write the header of destination " + quoted(dest_arg) + ": " +
           error_text(errno));
    return false;
  }
  // A failed write is the destination's write failure, which the run reports.
  write_header(final_bytes);
  // The new header needs its own flush, as the earlier one came before it.
  flush_dest();
  return true;
}
