/*
 * Classifies audio in two independent ways: by its leading bytes and by the ending of its name.
 * The first compares four-byte tags at fixed offsets and falls through to raw when nothing
 * matches; the second searches a table, ignoring case. Neither keeps state, and the strings handed
 * back are literals, so callers free nothing.
 */
#include "core/formats/containers.h"

#include <cstring>

namespace {

// Reads four bytes unchecked, so callers test the count first.
bool tag_is(const std::uint8_t* at, const char* tag) { return std::memcmp(at, tag, 4) == 0; }

}  // namespace

Signature signature_of(const std::uint8_t* first, std::size_t count) {
  const auto refused = [](const char* name, const char* sox_type,
                           const char* sox_needs = nullptr) {
    return Signature{Container::refused, name, sox_type, sox_needs};
  };
  // The form type sits in bytes 8 to 11, so an 11-byte source starting with "RIFF" ends up as raw.
  if (count >= SIGNATURE_BYTES && tag_is(first + 8, "WAVE")) {
    if (tag_is(first, "RIFF")) return {Container::wav};
    if (tag_is(first, "RF64")) {
      return refused("an RF64 file (a WAV for more than 4 GiB)", "sndfile");
    }
    if (tag_is(first, "RIFX")) return refused("a RIFX file (a big-endian WAV)", "wav");
  }
  if (count >= SIGNATURE_BYTES && tag_is(first, "FORM")) {
    if (tag_is(first + 8, "AIFF")) return refused("an AIFF file", "aiff");
    if (tag_is(first + 8, "AIFC")) return refused("an AIFF-C file", "aifc");
  }
  if (count >= 4) {
    if (tag_is(first, "fLaC")) return refused("a FLAC file", "flac");
    if (tag_is(first, "OggS")) return refused("an Ogg file", "ogg");
    if (tag_is(first, "caff")) return refused("a CAF file", "caf");
    // The fourth byte must be 2 to 4: raw samples that happen to spell "ID3X" stay raw.
    if (std::memcmp(first, "ID3", 3) == 0 && first[3] >= 2 && first[3] <= 4) {
      return refused("an MP3 file (it starts with an ID3 tag)", "mp3", "libsox-fmt-mp3");
    }
  }
  return {Container::raw};
}

namespace {

// Whether `name` ends in `extension` (lower case, with its dot), in any case.
bool ends_in(const char* name, const char* extension) {
  const std::size_t length = std::strlen(name);
  const std::size_t size = std::strlen(extension);
  // Without this, `tail` would point before the name, as for "a.au" against ".flac" (4 - 5).
  if (length < size) return false;
  const char* tail = name + length - size;
  for (std::size_t i = 0; i < size; ++i) {
    // Only the name is folded, so a table entry with a capital would never match.
    const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a')
                                                     : tail[i];
    if (c != extension[i]) return false;
  }
  return true;
}

struct AudioExtension {
  const char* extension;
  AudioName format;
};

constexpr AudioExtension AUDIO_EXTENSIONS[] = {
    {".mp3", {"an MP3 file", "mp3", "libsox-fmt-mp3"}},
    {".flac", {"a FLAC file", "flac", nullptr}},
    {".ogg", {"an Ogg file", "ogg", nullptr}},
    {".oga", {"an Ogg file", "ogg", nullptr}},
    {".mp2", {"an MP2 file", "mp2", "libsox-fmt-mp3"}},
    {".opus", {"an Opus file", nullptr, nullptr}},
    {".aif", {"an AIFF file", "aiff", nullptr}},
    {".aiff", {"an AIFF file", "aiff", nullptr}},
    {".aifc", {"an AIFF-C file", "aifc", nullptr}},
    {".caf", {"a CAF file", "caf", nullptr}},
    {".au", {"an AU file", "au", nullptr}},
    {".w64", {"a Wave64 file", "w64", nullptr}},
    {".amr", {"an AMR file", "amr-nb", nullptr}},
    {".wv", {"a WavPack file", "wv", nullptr}},
    {".m4a", {"an MPEG-4 audio file", nullptr, nullptr}},
    {".aac", {"an AAC file", nullptr, nullptr}},
    {".wma", {"a WMA file", nullptr, nullptr}},
    {".ape", {"a Monkey's Audio file", nullptr, nullptr}},
};

}  // namespace

bool name_is_wav(const char* name) { return ends_in(name, ".wav") || ends_in(name, ".wave"); }

const AudioName* audio_name_of(const char* name) {
  // Each entry has its only dot in front, so at most one can match and their order is free.
  for (const AudioExtension& known : AUDIO_EXTENSIONS) {
    if (ends_in(name, known.extension)) return &known.format;
  }
  return nullptr;
}
