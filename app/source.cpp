#include "app/source.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/diagnostics.h"
#include "app/ends.h"
#include "app/run_engine.h"
#include "core/formats/source_format.h"
#include "core/io/sample_io.h"
#include "system/shell_word.h"

namespace {

bool length_known = false;
std::uint64_t length = 0;

// Reading can wait for input: anything but a file or a disk.
bool may_wait(const ObjectId& id) {
  return id.kind != ObjectId::Kind::file && id.kind != ObjectId::Kind::block_device;
}

// The bytes left in a regular file from its offset; the offset is kept. A
// file whose offset cannot be read or moved to its end is read on as a
// stream, of a length not known (a failed seek leaves the offset where it
// was). False, with errno set, when the offset was moved to the end and
// cannot be put back: reading on from there would give no samples at all.
bool measure() {
  length_known = false;
  if (source_id.kind != ObjectId::Kind::file) return true;
  const std::int64_t at = seek_file(source_fd, 0, SEEK_CUR);
  if (at < 0) return true;
  const std::int64_t end = seek_file(source_fd, 0, SEEK_END);
  if (end < 0) return true;
  const std::int64_t back = seek_file(source_fd, at, SEEK_SET);
  if (back != at) {
    if (back >= 0) errno = EIO;  // somewhere else: no offset the read can trust
    return false;
  }
  length_known = end >= at;
  length = length_known ? static_cast<std::uint64_t>(end - at) : 0;
  return true;
}

// The sox command that turns the source into a WAV the command reads, to be
// pasted into a shell as it stands: the name is one word there, which runs
// nothing. The type is named, as sox would otherwise go by the name's
// extension. A name that would not print as it is (quoted() escapes it) is
// left out, as the line must stay one line of plain text. Where sox needs a
// package of its own for the format, that is named; where sox reads no such
// format, the advice is to convert it elsewhere.
std::string sox_advice(const char* arg, const char* sox_type, const char* sox_needs = nullptr) {
  if (sox_type == nullptr) return "; convert it to a WAV first with a program that reads it";
  const std::string_view name(arg);
  const bool shown = name == "-" || prints_as_is(name);
  const std::string source = name == "-" ? "-" : shown ? shell_word(name) : "SOURCE";
  return std::string("; convert it with sox first: sox -t ") + sox_type + " " + source +
         " -e signed-integer -b 16 converted.wav" +
         (shown ? "" : ", SOURCE being the source named above") +
         (sox_needs != nullptr ? std::string(" (sox reads it with the package ") + sox_needs + ")"
                               : "");
}

// Why the source's format cannot be read, or "" when it can.
std::string refusal(const char* arg, const SourceFormat& format) {
  if (format.read_failed) return error_text(run_engine().io.io_error);
  switch (format.signature.container) {
    case Container::raw:
      if (const AudioName* audio = audio_name_of(arg); audio != nullptr) {
        return std::string("its name says ") + audio->name +
               ", but it is no WAV, and raw samples may not be so named" +
               sox_advice(arg, audio->sox_type, audio->sox_needs);
      }
      if (!name_is_wav(arg)) return "";
      return "it has no RIFF/WAVE header; if it holds raw samples, give it a name that does "
             "not end in .wav or .wave";
    case Container::wav:
      if (format.wav_fault == nullptr) return "";
      return std::string("a WAV file, but ") + format.wav_fault +
             (format.convertible ? sox_advice(arg, WAV_SOX_TYPE) : "");
    case Container::refused:
      break;
  }
  return std::string(format.signature.name) + ", not a WAV or raw samples" +
         sox_advice(arg, format.signature.sox_type, format.signature.sox_needs);
}

}  // namespace

bool open_source(const char* arg) {
  if (source_end.fd >= 0) {
    source_fd = passed_descriptor(source_end, arg, true);
    if (source_fd < 0) return false;
  } else {
    source_fd = open_for_reading(arg);
    if (source_fd < 0) return report_about_source("cannot open source", arg, error_text(errno));
  }
  if (!identify_open(source_fd, source_id)) {
    return fail_closing(source_fd,
                        report_about_source("cannot read source", arg, error_text(errno)));
  }
  if (source_id.kind == ObjectId::Kind::folder) {
    return fail_closing(source_fd,
                        report_about_source("cannot open source", arg, error_text(EISDIR)));
  }
  run_engine().io.source_may_wait = may_wait(source_id);
  if (!measure()) {
    return fail_closing(source_fd,
                        report_about_source("cannot read source", arg, error_text(errno)));
  }
  const std::string why = refusal(arg, run_engine().source.read_source_format());
  return why.empty() ||
         fail_closing(source_fd, report_about_source("cannot read source", arg, why));
}

const std::uint64_t* source_length() { return length_known ? &length : nullptr; }
