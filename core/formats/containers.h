// What a source's first bytes say it holds, and what a name says a
// destination is.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes a source is classified by.
inline constexpr std::size_t SIGNATURE_BYTES = 12;

// What a source holds, by its first SIGNATURE_BYTES bytes (fewer when it is
// shorter): raw samples, a WAV, or another container, which is known so it
// can be named and refused. Only whole signatures count: "RIFF", any four
// bytes, "WAVE" is WAV.
enum class Container { raw, wav, refused };
struct Signature {
  Container container = Container::raw;
  // For a refused container: what it is called in a message ("an AIFF
  // file") and the type word sox knows it by ("aiff"); else nullptr.
  const char* name = nullptr;
  const char* sox_type = nullptr;
  // The Debian package sox needs to read it, where it needs one.
  const char* sox_needs = nullptr;
};
Signature signature_of(const std::uint8_t* first, std::size_t count);

// The type word sox knows a WAV by, for advice on a WAV the command refuses.
inline constexpr const char* WAV_SOX_TYPE = "wav";

// True for a name that ends in ".wav" or ".wave", in any case: a destination
// so named is written as a WAV, and a source so named must be one.
bool name_is_wav(const char* name);

// What a name ending in another audio format's extension (any case) says the
// file is: ".mp3", ".mp2", ".flac", ".ogg", ".oga", ".opus", ".aif", ".aiff",
// ".aifc", ".caf", ".au", ".w64", ".amr", ".wv", ".m4a", ".aac", ".wma",
// ".ape". A
// source so named must be a WAV, and a destination so named is refused, as
// the command writes only WAV and raw samples.
struct AudioName {
  const char* name;      // "an MP3 file"
  const char* sox_type;   // the type word sox knows it by; nullptr where sox reads none
  const char* sox_needs;  // the Debian package sox needs to read it, or nullptr
};
// The format the name's extension says, or nullptr for any other name.
const AudioName* audio_name_of(const char* name);
