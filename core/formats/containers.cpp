#include "core/formats/containers.h"

#include <cstring>

namespace {

bool tag_is(const std::uint8_t* at, const char* tag) { return std::memcmp(at, tag, 4) == 0; }

}  // namespace

Signature signature_of(const std::uint8_t* first, std::size_t count) {
  const auto refused = [](const char* name, const char* sox_type) {
    return Signature{Container::refused, name, sox_type};
  };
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
    if (std::memcmp(first, "ID3", 3) == 0 && first[3] >= 2 && first[3] <= 4) {
      return refused("an MP3 file (it starts with an ID3 tag)", "mp3");
    }
  }
  return {Container::raw};
}

bool name_is_wav(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length < 4) return false;
  const char* tail = name + length - 4;
  const char wav[] = ".wav";
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a')
                                                     : tail[i];
    if (c != wav[i]) return false;
  }
  return true;
}
