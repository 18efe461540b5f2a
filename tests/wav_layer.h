// A WAV source's samples two ways, for the tests that hold them equal: as
// the command's format layer reads them, and as sox's recipe gives them,
//   sox -D SRC -t raw -e signed-integer -b 8 -c 1 -
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "process.h"

// Rows that run sox skip under wine, which has no POSIX shell to run it in.
#ifdef _WIN32
#define NEEDS_SOX() GTEST_SKIP() << "no POSIX shell to run sox in under wine; these rows run " \
                                    "on every other platform, big-endian s390x included"
#else
#define NEEDS_SOX() static_cast<void>(0)
#endif

// The samples the format layer gives for a source file, read as the command
// reads them (4096 samples a call); "refused" when it refuses the file.
std::string layer_samples(const std::string& path);

// What the recipe gives for `name` in `dir`; the test fails when sox fails.
std::string recipe_samples(const TempDir& dir, const std::string& name);

// The encodings sox writes a WAV's samples in, by its names for them.
struct SoxEncoding {
  const char* name;
  const char* sox_encoding;
  int bits;
};
inline constexpr SoxEncoding SOX_ENCODINGS[] = {{"unsigned 8-bit", "unsigned-integer", 8},
                                                {"16-bit", "signed-integer", 16},
                                                {"24-bit", "signed-integer", 24},
                                                {"32-bit", "signed-integer", 32},
                                                {"32-bit float", "floating-point", 32},
                                                {"64-bit float", "floating-point", 64}};

// Has sox write in.wav in `dir` from 32-bit frames of `channels` values, in
// its encoding `sox_encoding` ("signed-integer", "floating-point", ...) of
// `bits` bits; false, after failing the test, when sox fails.
bool sox_wav(const TempDir& dir, const std::vector<std::int64_t>& values, int channels,
             const char* sox_encoding, int bits);
