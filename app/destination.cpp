#include "app/destination.h"

#include <cerrno>
#include <string>

#include "app/diagnostics.h"
#include "app/ends.h"
#include "app/source.h"
#include "app/run_engine.h"
#include "core/formats/containers.h"
#include "core/formats/dest_format.h"
#include "core/formats/wav_header.h"
#include "core/io/sample_io.h"
#include "system/files.h"

namespace {

// Whether the destination replaces a file (see open_destination_path), and
// whether it is a regular file, which can be rewound to mend its header.
bool replacing = false;
bool rewindable = false;
// Whether it is written as a WAV, and at how many bits a sample.
bool wav = false;
std::uint16_t wav_bits = 8;

// A file the system will not open for writing because it is held open for
// reading only, as the source is: the source under another name when its
// index is the source's. The volume is not compared, since one volume can
// show another serial number through each drive letter.
bool held_as_source(const char* dest_arg) {
  const int why = errno;
  ObjectId dest;
  const bool held = why == EBUSY && identify_path(dest_arg, dest) && source_id.known &&
                    dest.known && dest.kind == source_id.kind && dest.index == source_id.index;
  errno = why;
  return held;
}

// A path written in place: checked again on what was opened, as the path
// may have changed meanwhile, and a regular file emptied.
bool check_in_place(const char* source_arg, const char* dest_arg) {
  ObjectId dest;
  if (!identify_open(dest_fd, dest)) {
    return fail_closing(dest_fd,
                        report_about("cannot use destination", dest_arg, error_text(errno)));
  }
  if (must_differ(dest, source_id)) {
    return fail_closing(dest_fd, refuse_source(source_arg, dest_arg));
  }
  if (dest_end.fd < 0 && dest.kind == ObjectId::Kind::file && !truncate_file(dest_fd)) {
    return fail_closing(dest_fd,
                        report_about("cannot truncate destination", dest_arg, error_text(errno)));
  }
  return true;
}

bool open_for_output(const char* source_arg, const char* dest_arg) {
  replacing = false;
  ObjectId dest;
  // Found before the open: opening a FIFO for writing waits for a reader.
  if (look_up(dest_arg, dest_end, dest) && must_differ(dest, source_id)) {
    return refuse_source(source_arg, dest_arg);
  }
  if (dest_end.fd >= 0) {
    dest_fd = passed_descriptor(dest_end, dest_arg, false);
    if (dest_fd < 0) return false;
  } else {
    dest_fd = open_destination_path(dest_arg, replacing);
    if (dest_fd < 0 && held_as_source(dest_arg)) return refuse_source(source_arg, dest_arg);
    if (dest_fd < 0) return report_about("cannot open destination", dest_arg, error_text(errno));
    if (replacing) return true;  // a new file, which cannot be the source
  }
  return check_in_place(source_arg, dest_arg);
}

// A WAV's header: its sizes are the final ones where the source's length is
// known, else the placeholder readers take as "to the end", with a warning
// when the destination cannot be rewound to mend them afterwards.
// A descriptor the caller passed is never rewound, even onto a file: it may
// have been opened to append, or hold what came before this output.
void begin_format(const char* dest_arg) {
  ObjectId dest;
  rewindable = wav && dest_end.fd < 0 && identify_open(dest_fd, dest) &&
               dest.kind == ObjectId::Kind::file;
  switch (run_engine().dest.begin_destination_format(wav, source_length())) {
    case HeaderStart::to_the_end:
      // A descriptor was asked for a WAV on purpose (--type=wav): a pipe's
      // header says "to the end" as it should.
      if (!rewindable && dest_end.fd < 0) {
        report("destination " + quoted(dest_arg) +
               " cannot be rewound to give its length afterwards; its WAV header says \"to "
               "the end\", as one written to a pipe does");
      }
      break;
    case HeaderStart::none:
    case HeaderStart::final:
      break;
  }
}

// Why a WAV cannot hold the output, and what to write instead. Its sizes
// count bytes, so at 16 bits it holds half as many samples.
std::string beyond_wav(const char* what) {
  const std::uint32_t bytes_per_sample = wav_bits / 8u;
  return std::string(what) + " more than the " +
         std::to_string(WAV_MAX_DATA_BYTES / bytes_per_sample) + " samples (4 GiB) a " +
         std::to_string(wav_bits) + "-bit WAV can hold; write raw samples instead, to a name " +
         "that does not end in .wav or .wave";
}

}  // namespace

bool writes_wav(DestType type, const char* dest_arg, bool descriptor) {
  if (type != DestType::by_name) return type == DestType::wav;
  return name_is_wav(dest_arg) && !descriptor;
}

bool open_destination(const char* source_arg, const char* dest_arg, DestType type,
                      std::uint16_t bits) {
  wav = writes_wav(type, dest_arg, dest_end.fd >= 0);
  wav_bits = bits;
  if (const AudioName* audio = audio_name_of(dest_arg);
      audio != nullptr && dest_end.fd < 0 && type == DestType::by_name) {
    return report_about("cannot write destination", dest_arg,
                        std::string("its name says ") + audio->name +
                            ", but vornik writes only WAV and raw samples; give it a name "
                            "ending in .wav (and convert that with sox) or in .raw");
  }
  if (wav && !run_engine().dest.wav_can_hold(source_length())) {
    return report_about("cannot write destination", dest_arg,
                        beyond_wav("the output holds") + "; nothing written");
  }
  if (!open_for_output(source_arg, dest_arg)) return false;
  begin_format(dest_arg);
  return true;
}

bool complete_destination(const char* dest_arg) {
  int error = 0;
  switch (run_engine().dest.finish_destination_format(rewindable, error)) {
    case HeaderEnd::stale:
      report("source changed length while it was read; the WAV header of " + quoted(dest_arg) +
             " gives the length it had at the start");
      return true;
    case HeaderEnd::rewind_failed:
      return report_about("cannot write the header of destination", dest_arg, error_text(error));
    case HeaderEnd::kept:
    case HeaderEnd::mended:
    case HeaderEnd::to_the_end:
      return true;
  }
  return true;
}

bool report_wav_overflow(const char* dest_arg) {
  if (!run_engine().dest.wav_overflowed()) return false;
  report_about("cannot write destination", dest_arg,
               beyond_wav("the output from the source grew to") + " (" +
                   std::to_string(run_engine().io.dest_bytes) + " bytes written)");
  return true;
}

bool close_destination(const char* dest_arg, bool written) {
  const bool closed = close_descriptor(dest_fd) == 0;
  const int error = errno;
  dest_fd = -1;
  if (!written || !closed) {
    if (replacing) discard_new_destination();
    replacing = false;
    // After a failed read or write, that failure is the one told.
    if (written) report_about("cannot close destination", dest_arg, error_text(error));
    return closed;
  }
  if (!replacing) return true;
  replacing = false;
  return replace_destination() ||
         report_about("cannot replace destination", dest_arg, error_text(errno));
}
