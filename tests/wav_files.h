// WAV files built byte by byte for tests: a fmt chunk of any fields, chunks
// in any order, and sample values in each encoding, all little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The fields of a plain fmt chunk (16 bytes); format 1 is PCM, 3 float.
struct FmtFields {
  std::uint16_t format;
  std::uint16_t channels;
  std::uint32_t rate;
  std::uint16_t bits;
  std::uint16_t block_align = 0;  // 0: channels * bits / 8
};

std::string le16_bytes(std::uint32_t value);
std::string le32_bytes(std::uint32_t value);

// One chunk: its id, size and body, and the pad byte after an odd body.
std::string chunk(const std::string& id, const std::string& body);
// A chunk head whose size field says `size`, however much follows.
std::string chunk_head(const std::string& id, std::uint32_t size);

std::string fmt_body(const FmtFields& fields);
// WAVE_FORMAT_EXTENSIBLE around a PCM (1) or float (3) subformat.
std::string extensible_fmt_body(const FmtFields& fields);

// "RIFF", the size of what follows, "WAVE", then the chunks.
std::string riff(const std::string& chunks);
// The usual file: fmt, then data.
std::string wav(const FmtFields& fields, const std::string& data);

// Samples of each encoding as bytes.
std::string pcm_bytes(const std::vector<std::int64_t>& values, int bits);  // 8 bits: unsigned
std::string float_bytes(const std::vector<double>& values, int bits);
