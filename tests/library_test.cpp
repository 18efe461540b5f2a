// The C API against the command: a stream pushed through vornik_process in
// pieces of any size, with any room for output, gives the command's bytes for
// the same samples and settings; bad arguments are refused with their codes;
// engines on threads of their own give what each gives alone.
#include "vornik.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "process.h"

namespace {

namespace fs = std::filesystem;

// Blocks of loud noise with, every third block, one quiet enough for a gate
// of -40 dBFS (magnitudes below 2), so the gate shows in every length past
// two blocks and in short final pieces too.
std::string loud_and_quiet(std::size_t length, unsigned seed) {
  std::string s(length, '\0');
  std::uint32_t state = 12345 + seed;
  for (std::size_t i = 0; i < length; ++i) {
    state = state * 1103515245u + 12345u;
    const int range = (i / 4096) % 3 == 1 ? 3 : 201;
    s[i] = static_cast<char>(static_cast<int>((state >> 16) % range) - range / 2);
  }
  return s;
}

struct Setting {
  int distort;
  int click;
  int gate_db;  // 0: no gate
};

std::string name_of(const Setting& s) {
  return "distort " + std::to_string(s.distort) + ", click " + std::to_string(s.click) +
         ", gate " + (s.gate_db == 0 ? std::string("off") : std::to_string(s.gate_db));
}

vornik_settings settings_of(const Setting& s) {
  vornik_settings v;
  vornik_settings_default(&v);
  v.distort = s.distort;
  v.click = s.click;
  v.gate = s.gate_db != 0 ? 1 : 0;
  if (s.gate_db != 0) v.gate_db = s.gate_db;
  return v;
}

// The command's output for `source` as a raw file, with the same settings.
std::string command_bytes(const TempDir& dir, const std::string& source, const Setting& s) {
  write_file(dir / "in.raw", source);
  std::vector<std::string> args{"--distort=" + std::to_string(s.distort),
                                std::string("--click=") + (s.click ? "on" : "off")};
  if (s.gate_db != 0) args.push_back("--gate=" + std::to_string(s.gate_db));
  args.push_back((dir / "in.raw").string());
  args.push_back((dir / "out.raw").string());
  const Outcome o = run_vornik(args);
  EXPECT_EQ(o.status, 0) << o.errors;
  return read_file(dir / "out.raw");
}

// The size of each next piece of input.
using Pieces = std::function<std::size_t()>;

// Pushes `source` through `engine` in pieces, `room` samples of output at
// most per call, then ends it; everything the engine gave, in order. A call
// that takes nothing and gives nothing while input is left is a stuck
// stream, which fails the test.
std::string stream_through(vornik_engine* engine, const std::string& source, const Pieces& piece,
                           std::size_t room) {
  std::string got;
  std::vector<std::int8_t> out(room);
  const auto* in = reinterpret_cast<const std::int8_t*>(source.data());
  std::size_t at = 0;
  while (at < source.size()) {
    const std::size_t n = std::min(piece(), source.size() - at);
    std::size_t fed = 0;
    while (fed < n) {
      std::size_t used = 0;
      std::size_t done = 0;
      EXPECT_EQ(vornik_process(engine, in + at + fed, n - fed, &used, out.data(), room, &done),
                VORNIK_OK);
      got.append(reinterpret_cast<const char*>(out.data()), done);
      fed += used;
      if (used == 0 && done == 0) {
        ADD_FAILURE() << "stuck at sample " << at + fed << " with " << room << " of room";
        return got;
      }
    }
    at += n;
  }
  std::size_t done = 0;
  do {
    std::size_t used = 0;
    EXPECT_EQ(vornik_process(engine, nullptr, 0, &used, out.data(), room, &done), VORNIK_OK);
    EXPECT_EQ(used, 0u);
    got.append(reinterpret_cast<const char*>(out.data()), done);
  } while (done > 0);
  return got;
}

std::string stream_with(const Setting& s, const std::string& source, const Pieces& piece,
                        std::size_t room) {
  const vornik_settings v = settings_of(s);
  vornik_engine* engine = nullptr;
  EXPECT_EQ(vornik_engine_new(&v, &engine), VORNIK_OK);
  if (engine == nullptr) return {};
  std::string got = stream_through(engine, source, piece, room);
  vornik_engine_free(engine);
  return got;
}

Pieces fixed(std::size_t n) {
  return [n] { return n; };
}

// Where two outputs first differ, rather than both whole.
std::string first_difference(const std::string& got, const std::string& want) {
  const auto at = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  return "lengths " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
         ", first difference at byte " + std::to_string(at.first - got.begin());
}

const Setting SETTINGS[] = {
    {9, 1, 0}, {9, 0, 0}, {1, 1, 0}, {32, 0, -30}, {9, 1, -40}, {32, 1, -30},
};

TEST(LibraryStream, GivesTheCommandsBytesInPiecesOfAnySize) {
  TempDir dir;
  const std::size_t lengths[] = {0,     1,     1499,  1500,  4095, 4096, 4097,
                                 65535, 65536, 65537, 10007, 23456, 3 * 4096 + 1};
  for (const std::size_t length : lengths) {
    const std::string source = loud_and_quiet(length, static_cast<unsigned>(length));
    for (const Setting& s : SETTINGS) {
      const std::string want = command_bytes(dir, source, s);
      ASSERT_EQ(want.size(), length + 3000);
      std::mt19937 gen(static_cast<unsigned>(length) + static_cast<unsigned>(s.distort));
      std::uniform_int_distribution<std::size_t> random_piece(1, 9000);
      const struct {
        const char* how;
        Pieces piece;
        std::size_t room;
      } ways[] = {
          {"pieces of 1", fixed(1), VORNIK_OUTPUT_ROOM(1)},
          {"pieces of 64", fixed(64), VORNIK_OUTPUT_ROOM(64)},
          {"pieces of 4095", fixed(4095), VORNIK_OUTPUT_ROOM(4095)},
          {"pieces of 4096", fixed(4096), VORNIK_OUTPUT_ROOM(4096)},
          {"pieces of 4097", fixed(4097), VORNIK_OUTPUT_ROOM(4097)},
          {"random pieces", [&] { return random_piece(gen); }, VORNIK_OUTPUT_ROOM(9000)},
          {"pieces of 1000, room for 7", fixed(1000), 7},
          {"the whole source, room for 4096", fixed(length + 1), 4096},
      };
      for (const auto& way : ways) {
        const std::string got = stream_with(s, source, way.piece, way.room);
        EXPECT_TRUE(got == want) << length << " samples, " << name_of(s) << ", " << way.how
                                 << ": " << first_difference(got, want);
      }
    }
  }
}

// The example speech, the command's golden source, in pieces of 256.
TEST(LibraryStream, GivesTheCommandsBytesForTheExampleSpeech) {
  TempDir dir;
  const std::string speech = read_file(VORNIK_EXAMPLE);
  const Setting s{9, 1, 0};
  const std::string want = command_bytes(dir, speech, s);
  const std::string got = stream_with(s, speech, fixed(256), VORNIK_OUTPUT_ROOM(256));
  EXPECT_TRUE(got == want) << first_difference(got, want);
}

// Each block's output depends on its own samples and the settings alone, so
// after vornik_engine_configure the blocks are those of the new settings;
// a reset stream is a new one.
TEST(LibraryStream, ConfigureTakesTheNextBlockAndResetStartsAfresh) {
  TempDir dir;
  const std::string source = loud_and_quiet(5 * 4096 + 300, 3);
  const Setting before{9, 1, 0};
  const Setting after{32, 1, -40};
  const std::string want_before = command_bytes(dir, source, before);
  const std::string want_after = command_bytes(dir, source, after);

  const vornik_settings v = settings_of(before);
  vornik_engine* engine = nullptr;
  ASSERT_EQ(vornik_engine_new(&v, &engine), VORNIK_OK);
  std::vector<std::int8_t> out(VORNIK_OUTPUT_ROOM(source.size()));
  const auto* in = reinterpret_cast<const std::int8_t*>(source.data());
  std::size_t used = 0;
  std::size_t done = 0;
  ASSERT_EQ(vornik_process(engine, in, 2 * 4096 + 100, &used, out.data(), out.size(), &done),
            VORNIK_OK);
  EXPECT_EQ(used, 2u * 4096 + 100);
  ASSERT_EQ(done, 1500u + 2 * 4096);
  std::string got(reinterpret_cast<const char*>(out.data()), done);
  const vornik_settings w = settings_of(after);
  ASSERT_EQ(vornik_engine_configure(engine, &w), VORNIK_OK);
  got += stream_through(engine, source.substr(used), fixed(source.size()), out.size());
  ASSERT_EQ(got.size(), want_after.size());
  const std::size_t changed = 1500 + 2 * 4096;
  EXPECT_TRUE(got.compare(0, changed, want_before, 0, changed) == 0) << "before the change";
  // Both settings have click on: the closing burst is the same noise.
  EXPECT_TRUE(got.compare(changed, std::string::npos, want_after, changed) == 0)
      << "after the change";

  ASSERT_EQ(vornik_engine_reset(engine), VORNIK_OK);
  const std::string again = stream_through(engine, source, fixed(777), VORNIK_OUTPUT_ROOM(777));
  EXPECT_TRUE(again == want_after) << "after a reset: " << first_difference(again, want_after);
  vornik_engine_free(engine);
}

// A float is the sample the command reads for it in a 32-bit float WAV: the
// command's output for the WAV equals its output for the converted samples.
TEST(LibrarySamples, FromFloatIsWhatTheCommandReadsOfAFloatWav) {
  TempDir dir;
  std::vector<float> floats;
  const float edges[] = {0.0f,         -0.0f,          1.0f,  -1.0f,   0.5f,        -0.5f,
                         1.0f / 256,   -1.0f / 256,    1.5f,  -1.5f,   127.0f / 128, 1e-30f,
                         0.99609375f,  -0.99609375f,   std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> any(-1.2f, 1.2f);
  for (int i = 0; i < 9000; ++i) floats.push_back(i < 17 * 20 ? edges[i % 17] : any(gen));
  std::vector<std::int8_t> samples(floats.size());
  ASSERT_EQ(vornik_samples_from_float(floats.data(), floats.size(), samples.data()), VORNIK_OK);

  std::string wav = "RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string("\x10\0\0\0", 4) +
                    std::string("\x03\0\x01\0\x40\x1f\0\0\0\x7d\0\0\x04\0\x20\0", 16) + "data" +
                    std::string(4, '\0');
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) wav[at + b] = static_cast<char>((v >> (8 * b)) & 0xffu);
  };
  for (const float f : floats) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    wav.append(4, '\0');
    put32(wav.size() - 4, bits);
  }
  put32(4, static_cast<std::uint32_t>(wav.size() - 8));
  put32(40, static_cast<std::uint32_t>(floats.size() * 4));
  write_file(dir / "in.wav", wav);
  write_file(dir / "in.raw",
             std::string(reinterpret_cast<const char*>(samples.data()), samples.size()));
  for (const char* source : {"in.wav", "in.raw"}) {
    const Outcome o = run_vornik({(dir / source).string(), (dir / (std::string(source) + ".out")).string(),
                                  "400", "14", "9", "0"});
    ASSERT_EQ(o.status, 0) << o.errors;
  }
  EXPECT_TRUE(read_file(dir / "in.wav.out") == read_file(dir / "in.raw.out"));
}

// Every call's refusals, each with its code, and nothing changed by them.
TEST(LibraryArguments, AreRefusedWithTheirCodes) {
  vornik_settings good;
  vornik_settings_default(&good);
  EXPECT_EQ(good.cutoff, 400);
  EXPECT_EQ(good.resonance, 14);
  EXPECT_EQ(good.distort, 9);
  EXPECT_EQ(good.click, 1);
  EXPECT_EQ(good.gate, 0);

  const struct {
    const char* what;
    void (*spoil)(vornik_settings&);
  } spoilt[] = {
      {"cutoff 99", [](vornik_settings& s) { s.cutoff = 99; }},
      {"cutoff 1001", [](vornik_settings& s) { s.cutoff = 1001; }},
      {"resonance 0", [](vornik_settings& s) { s.resonance = 0; }},
      {"resonance 65", [](vornik_settings& s) { s.resonance = 65; }},
      {"distort 0", [](vornik_settings& s) { s.distort = 0; }},
      {"distort 33", [](vornik_settings& s) { s.distort = 33; }},
      {"click 2", [](vornik_settings& s) { s.click = 2; }},
      {"click -1", [](vornik_settings& s) { s.click = -1; }},
      {"gate 2", [](vornik_settings& s) { s.gate = 2; }},
      {"gate -121 dB", [](vornik_settings& s) { s.gate = 1; s.gate_db = -121; }},
      {"gate +1 dB", [](vornik_settings& s) { s.gate = 1; s.gate_db = 1; }},
  };
  vornik_engine* engine = reinterpret_cast<vornik_engine*>(&good);  // must be overwritten
  EXPECT_EQ(vornik_engine_new(nullptr, &engine), VORNIK_E_ARGUMENT);
  EXPECT_EQ(engine, nullptr);
  EXPECT_EQ(vornik_engine_new(&good, nullptr), VORNIK_E_ARGUMENT);
  ASSERT_EQ(vornik_engine_new(&good, &engine), VORNIK_OK);
  for (const auto& s : spoilt) {
    vornik_settings bad = good;
    s.spoil(bad);
    vornik_engine* other = engine;
    EXPECT_EQ(vornik_engine_new(&bad, &other), VORNIK_E_ARGUMENT) << s.what;
    EXPECT_EQ(other, nullptr) << s.what;
    EXPECT_EQ(vornik_engine_configure(engine, &bad), VORNIK_E_ARGUMENT) << s.what;
  }
  // A gate level is read only with the gate on.
  vornik_settings no_gate = good;
  no_gate.gate_db = -500;
  EXPECT_EQ(vornik_engine_configure(engine, &no_gate), VORNIK_OK);
  EXPECT_EQ(vornik_engine_configure(nullptr, &good), VORNIK_E_ARGUMENT);
  EXPECT_EQ(vornik_engine_configure(engine, nullptr), VORNIK_E_ARGUMENT);
  EXPECT_EQ(vornik_engine_reset(nullptr), VORNIK_E_ARGUMENT);

  std::int8_t in[100] = {};
  std::int8_t out[VORNIK_OUTPUT_ROOM(100)];
  std::size_t used = 99;
  std::size_t done = 99;
  EXPECT_EQ(vornik_process(nullptr, in, 100, &used, out, sizeof out, &done), VORNIK_E_ARGUMENT);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(vornik_process(engine, in, 100, nullptr, out, sizeof out, &done), VORNIK_E_ARGUMENT);
  EXPECT_EQ(vornik_process(engine, in, 100, &used, out, sizeof out, nullptr), VORNIK_E_ARGUMENT);
  EXPECT_EQ(vornik_process(engine, in, 100, &used, nullptr, 10, &done), VORNIK_E_ARGUMENT);
  EXPECT_EQ(vornik_process(engine, out + 10, 100, &used, out, sizeof out, &done),
            VORNIK_E_ARGUMENT)
      << "overlapping input and output";
  // None of the refusals took or made anything: the stream is still the
  // command's for silence with the defaults.
  std::string got;
  EXPECT_EQ(vornik_process(engine, in, 100, &used, out, sizeof out, &done), VORNIK_OK);
  EXPECT_EQ(used, 100u);
  EXPECT_EQ(done, 1500u);
  do {
    EXPECT_EQ(vornik_process(engine, nullptr, 5, &used, out, sizeof out, &done), VORNIK_OK);
    got.append(reinterpret_cast<const char*>(out), done);
  } while (done > 0);
  EXPECT_EQ(got.size(), 100u + 1500);
  EXPECT_EQ(vornik_process(engine, in, 1, &used, out, sizeof out, &done), VORNIK_E_STATE);
  EXPECT_EQ(vornik_process(engine, in, 0, &used, out, sizeof out, &done), VORNIK_E_STATE);
  EXPECT_EQ(vornik_process(engine, nullptr, 0, &used, out, sizeof out, &done), VORNIK_OK);
  EXPECT_EQ(done, 0u);
  vornik_engine_free(engine);
  vornik_engine_free(nullptr);

  float f[1] = {0.5f};
  std::int8_t s[1];
  EXPECT_EQ(vornik_samples_from_float(nullptr, 1, s), VORNIK_E_ARGUMENT);
  EXPECT_EQ(vornik_samples_from_float(f, 1, nullptr), VORNIK_E_ARGUMENT);
  EXPECT_EQ(vornik_samples_from_float(nullptr, 0, nullptr), VORNIK_OK);

  std::vector<std::string> words;
  for (const int code : {int{VORNIK_OK}, int{VORNIK_E_ARGUMENT}, int{VORNIK_E_MEMORY},
                         int{VORNIK_E_STATE}, 42, -1}) {
    const char* word = vornik_strerror(code);
    ASSERT_NE(word, nullptr) << code;
    words.emplace_back(word);
  }
  std::sort(words.begin(), words.end());
  EXPECT_EQ(std::unique(words.begin(), words.end()) - words.begin(), 5)
      << "each code its own sentence, and one for every unknown code";
  EXPECT_STREQ(vornik_version(), VORNIK_VERSION);
}

// Engines with different sources and settings on threads of their own, all
// at once, each giving what it gives alone. Under ThreadSanitizer this also
// shows they share nothing that is written.
TEST(LibraryThreads, EnginesOnThreadsGiveWhatEachGivesAlone) {
#if defined(__i386__)
  if (VORNIK_EMULATED) {
    GTEST_SKIP() << "qemu-i386 spins in pthread_create, so no thread starts under it; the "
                    "engines run on threads natively and under the other emulators";
  }
#endif
  constexpr std::size_t ENGINES = 8;
  std::vector<std::string> sources;
  std::vector<std::string> alone;
  for (std::size_t i = 0; i < ENGINES; ++i) {
    sources.push_back(loud_and_quiet(9 * 4096 + 123 * i, static_cast<unsigned>(i)));
    alone.push_back(stream_with(SETTINGS[i % std::size(SETTINGS)], sources[i], fixed(4096),
                                VORNIK_OUTPUT_ROOM(4096)));
  }
  std::vector<std::string> together(ENGINES);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < ENGINES; ++i) {
    threads.emplace_back([&, i] {
      std::minstd_rand gen(static_cast<unsigned>(i) + 1);
      std::string got;
      for (int round = 0; round < 3; ++round) {
        got = stream_with(SETTINGS[i % std::size(SETTINGS)], sources[i],
                          [&] { return 1 + gen() % 3000; }, VORNIK_OUTPUT_ROOM(3000));
        if (got != alone[i]) break;
      }
      together[i] = got;
    });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < ENGINES; ++i) {
    EXPECT_TRUE(together[i] == alone[i]) << "engine " << i << ": "
                                         << first_difference(together[i], alone[i]);
  }
}

}  // namespace
