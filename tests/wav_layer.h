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

// Has sox write in.wav in `dir` from 32-bit frames of `channels` values, in
// its encoding `sox_encoding` ("signed-integer", "floating-point", ...) of
// `bits` bits; false, after failing the test, when sox fails.
bool sox_wav(const TempDir& dir, const std::vector<std::int64_t>& values, int channels,
             const char* sox_encoding, int bits);
