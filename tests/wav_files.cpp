/*
 * Builds WAV bytes in memory, from little-endian integers up through chunks to a whole RIFF file.
 * Sizes come from the bodies passed in, except that chunk_head writes whatever size it is given,
 * so callers can also compose malformed files.
 */
#include "wav_files.h"

#include <cstring>

std::string le16_bytes(std::uint32_t value) {
  return {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
}

std::string le32_bytes(std::uint32_t value) { return le16_bytes(value) + le16_bytes(value >> 16); }

std::string chunk_head(const std::string& id, std::uint32_t size) { return id + le32_bytes(size); }

std::string chunk(const std::string& id, const std::string& body) {
  std::string c = chunk_head(id, static_cast<std::uint32_t>(body.size())) + body;
  // The size was taken before the pad: a 3-byte body says 3 but fills 12 bytes in all.
  if (body.size() % 2 != 0) c += '\0';
  return c;
}

namespace {

std::uint16_t align_of(const FmtFields& f) {
  // A nonzero block_align is written even if it contradicts the other fields; 0 with 3 channels of
  // 24 bits gives 9.
  return f.block_align != 0 ? f.block_align : static_cast<std::uint16_t>(f.channels * f.bits / 8);
}

std::string le_bytes(std::uint64_t value, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((value >> (8 * i)) & 0xff);
  return s;
}

}  // namespace

std::string fmt_body(const FmtFields& f) {
  const std::uint16_t align = align_of(f);
  return le16_bytes(f.format) + le16_bytes(f.channels) + le32_bytes(f.rate) + le32_bytes(f.rate * align) + le16_bytes(align) +
         le16_bytes(f.bits);
}

std::string extensible_fmt_body(const FmtFields& f) {
  FmtFields outer = f;
  outer.format = 0xfffe;
  const char guid_tail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71";
  // 22 counts the 2 + 4 + 2 + 14 bytes after it. The tail's length is explicit because its leading
  // zero would end a C string.
  return fmt_body(outer) + le16_bytes(22) + le16_bytes(f.bits) + le32_bytes(0) + le16_bytes(f.format) +
         std::string(guid_tail, 14);
}

std::string riff(const std::string& chunks) {
  return "RIFF" + le32_bytes(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string wav(const FmtFields& fields, const std::string& data) {
  return riff(chunk("fmt ", fmt_body(fields)) + chunk("data", data));
}

std::string pcm_bytes(const std::vector<std::int64_t>& values, int bits) {
  std::string s;
  for (const std::int64_t v : values) {
    // 8-bit -128..127 becomes 0..255; wider negatives keep their low two's complement bytes, so -2
    // in 16 bits is fe ff.
    const std::int64_t stored = bits == 8 ? v + 128 : v;
    s += le_bytes(static_cast<std::uint64_t>(stored), bits / 8);
  }
  return s;
}

std::string float_bytes(const std::vector<double>& values, int bits) {
  std::string s;
  for (const double v : values) {
    // Any width other than 32 is written as 8-byte doubles.
    if (bits == 32) {
      const float f = static_cast<float>(v);
      std::uint32_t u;
      std::memcpy(&u, &f, sizeof u);
      s += le_bytes(u, 4);
    } else {
      std::uint64_t u;
      std::memcpy(&u, &v, sizeof u);
      s += le_bytes(u, 8);
    }
  }
  return s;
}
