/*
 * Decodes a fmt chunk's body into a WavLayout and builds the header of a mono PCM WAV.
 * read_fmt_chunk takes the fields with le16 and le32, resolves an extensible chunk to its inner
 * format, then checks width, channels, rate and block size in that order, returning the first
 * fault met. wav_header goes the other way, laying fields at fixed offsets with put16 and put32.
 * Nothing is kept between calls.
 */
#include "core/formats/wav_header.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t FORMAT_PCM = 0x0001;
constexpr std::uint16_t FORMAT_IEEE_FLOAT = 0x0003;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xfffe;
// The fmt chunk's fields up to the bits per sample, and the extensible
// form's extension (valid bits, channel mask, subformat GUID) after its size.
constexpr std::uint32_t FMT_PLAIN_BYTES = 16;
// 16 plain bytes, 2 of extension size and 22 of extension; equal to FMT_BODY_BYTES, so the
// extensible reads stay within what the caller holds.
constexpr std::uint32_t FMT_EXTENSIBLE_BYTES = 40;
constexpr std::uint16_t EXTENSION_BYTES = 22;
// Every subformat GUID ends in these 14 bytes; its first two are the format.
constexpr std::uint8_t GUID_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

// The encodings sox reads that the command does not, by format number.
const char* encoding_name(std::uint16_t format) {
  switch (format) {
    case 0x0002: return "it holds MS ADPCM samples, which vornik does not read";
    case 0x0006: return "it holds A-law samples, which vornik does not read";
    case 0x0007: return "it holds u-law samples, which vornik does not read";
    case 0x0011: return "it holds IMA ADPCM samples, which vornik does not read";
    case 0x0031: return "it holds GSM 6.10 samples, which vornik does not read";
    case 0x0050: return "it holds MPEG samples, which vornik does not read";
    case 0x0055: return "it holds MPEG layer 3 samples, which vornik does not read";
    default: return "it holds samples of an encoding vornik does not read";
  }
}

// The text is kept by pointer, not copied, so pass a string literal.
FmtFault fault(const char* what) { return {what, false}; }
FmtFault unsupported(const char* what) { return {what, true}; }

bool pcm_width(std::uint16_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }
bool float_width(std::uint16_t bits) { return bits == 32 || bits == 64; }

// Bits above the low 16 are dropped; put32 relies on this when it passes its whole value.
void put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, value);
  put16(at + 2, value >> 16);
}

}  // namespace

std::uint16_t le16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// The upper half is widened before the shift: as a promoted int, 0x8000 or more shifted by 16
// would not fit.
std::uint32_t le32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(le16(at)) | (static_cast<std::uint32_t>(le16(at + 2)) << 16);
}

// Fields are stored before they are checked, so after a fault the layout may hold rejected values.
FmtFault read_fmt_chunk(const std::uint8_t* body, std::uint32_t size, WavLayout& layout) {
  if (size < FMT_PLAIN_BYTES) return fault("its fmt chunk is too short");
  std::uint16_t format = le16(body);
  layout.channels = le16(body + 2);
  layout.rate = le32(body + 4);
  layout.block_align = le16(body + 12);
  layout.bits = le16(body + 14);
  if (format == FORMAT_EXTENSIBLE) {
    if (size < FMT_EXTENSIBLE_BYTES || le16(body + 16) < EXTENSION_BYTES) {
      return fault("its extensible fmt chunk is too short");
    }
    // The GUID starts at byte 24, after the extension size, valid bits and channel mask; its tail
    // follows the two format bytes.
    if (std::memcmp(body + 26, GUID_TAIL, sizeof GUID_TAIL) != 0) {
      return unsupported("its extensible fmt chunk names a subformat vornik does not read");
    }
    format = le16(body + 24);
  }
  if (format == FORMAT_PCM) {
    layout.encoding = WavEncoding::pcm;
    if (!pcm_width(layout.bits)) {
      return unsupported("it holds PCM samples of a width other than 8, 16, 24 or 32 bits");
    }
  } else if (format == FORMAT_IEEE_FLOAT) {
    layout.encoding = WavEncoding::ieee_float;
    if (!float_width(layout.bits)) {
      return unsupported("it holds float samples of a width other than 32 or 64 bits");
    }
  } else {
    return unsupported(encoding_name(format));
  }
  if (layout.channels == 0) return fault("it has no channels (its fmt chunk says 0)");
  if (layout.rate == 0) return fault("its sample rate is 0");
  // Compared in 32 bits: 40000 channels of 16 bits make 80000, which must not wrap to 14464 and
  // match. Passing also means block_align is not 0, and convert_frames divides by it.
  if (layout.block_align != static_cast<std::uint32_t>(layout.channels) * (layout.bits / 8)) {
    return fault("its block size does not fit its channels and sample width");
  }
  return {};
}

std::array<std::uint8_t, WAV_HEADER_BYTES> wav_header(std::uint32_t rate, std::uint32_t data_bytes,
                                                      std::uint16_t bits) {
  const std::uint16_t sample_bytes = bits / 8;
  const std::uint64_t per_second = static_cast<std::uint64_t>(rate) * sample_bytes;
  std::array<std::uint8_t, WAV_HEADER_BYTES> h{};
  const std::uint32_t pad = data_bytes & 1u;
  std::memcpy(h.data(), "RIFF", 4);
  // With 5 data bytes this is 36 + 5 + 1 = 42, while the data size below stays 5. Beyond
  // WAV_MAX_DATA_BYTES the sum can wrap.
  put32(h.data() + 4, static_cast<std::uint32_t>(WAV_HEADER_BYTES - 8) + data_bytes + pad);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  put32(h.data() + 16, FMT_PLAIN_BYTES);
  put16(h.data() + 20, FORMAT_PCM);
  put16(h.data() + 22, 1);       // channels
  put32(h.data() + 24, rate);
  put32(h.data() + 28,
        static_cast<std::uint32_t>(std::min<std::uint64_t>(per_second, 0xffffffffu)));
  put16(h.data() + 32, sample_bytes);  // block align: one sample a frame
  put16(h.data() + 34, bits);
  std::memcpy(h.data() + 36, "data", 4);
  put32(h.data() + 40, data_bytes);
  return h;
}
