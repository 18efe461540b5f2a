// What the page plays for a source: raw samples need a WAV header before a
// browser plays them. The header is the one the command writes for its own
// 8-bit results, and whether the source is raw is decided as the command
// decides it, by its first bytes.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/formats/containers.h"
#include "core/formats/wav_header.h"

namespace {

// The rate the command takes raw samples at.
constexpr std::uint32_t RAW_RATE = 8000;

std::array<std::uint8_t, WAV_HEADER_BYTES> header;

}  // namespace

// The 44-byte header of an 8-bit mono WAV at the raw rate holding `length`
// samples, when the source whose first `count` bytes are at `first` holds
// raw samples; nullptr for a WAV or another container.
extern "C" const std::uint8_t* vornik_raw_preview_header(const std::uint8_t* first,
                                                         std::size_t count, std::uint32_t length) {
  if (signature_of(first, count).container != Container::raw) return nullptr;
  header = wav_header(RAW_RATE, length);
  return header.data();
}
