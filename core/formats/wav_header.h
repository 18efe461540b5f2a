// The RIFF/WAVE container as bytes: what a `fmt ` chunk says about the
// samples, and the 44-byte header of the WAV the command writes. Every field
// is little-endian and is read and written byte by byte, so the same bytes
// mean the same on every machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The header of the WAV the command writes: RIFF, fmt and data chunk heads.
inline constexpr std::size_t WAV_HEADER_BYTES = 44;
// The sizes a WAV header carries when its length is not known (what sox and
// espeak-ng write to a pipe): readers take the data as running to the end.
inline constexpr std::uint32_t WAV_UNKNOWN_DATA_BYTES = 0x7ffff000u;
// The most samples a WAV header can count: its RIFF size, 36 more than the
// data's, is a 32-bit field too.
inline constexpr std::uint32_t WAV_MAX_DATA_BYTES = 0xffffffffu - 37u;

enum class WavEncoding { pcm, ieee_float };

// The samples of a WAV as its `fmt ` chunk gives them. A frame holds one
// sample of each channel, block_align = channels * bits / 8 bytes.
struct WavLayout {
  WavEncoding encoding = WavEncoding::pcm;
  std::uint16_t channels = 0;
  std::uint16_t bits = 0;  // 8 (unsigned), 16, 24, 32 for pcm; 32, 64 for ieee_float
  std::uint16_t block_align = 0;
  std::uint32_t rate = 0;
};

// Why a `fmt ` chunk cannot be read. `unsupported` marks samples of another
// encoding or width, which sox can convert into one the command reads.
struct FmtFault {
  const char* what = nullptr;  // nullptr: the chunk is good
  bool unsupported = false;
};

// Reads a `fmt ` chunk's body (`size` bytes, of which `body` holds the first
// min(size, FMT_BODY_BYTES)) into `layout`. Plain PCM and IEEE float, and
// WAVE_FORMAT_EXTENSIBLE with either as its subformat, are taken.
inline constexpr std::size_t FMT_BODY_BYTES = 40;
FmtFault read_fmt_chunk(const std::uint8_t* body, std::uint32_t size, WavLayout& layout);

// Little-endian fields.
std::uint16_t le16(const std::uint8_t* at);
std::uint32_t le32(const std::uint8_t* at);

// The canonical header of a mono PCM WAV of `rate` samples per second,
// unsigned 8-bit or signed 16-bit samples (`bits`), whose data chunk holds
// `data_bytes` bytes; the RIFF size counts the pad byte that follows an odd
// number of them. The bytes per second saturate at the field's largest value
// for a rate beyond 2^32 / 2.
std::array<std::uint8_t, WAV_HEADER_BYTES> wav_header(std::uint32_t rate, std::uint32_t data_bytes,
                                                      std::uint16_t bits = 8);
