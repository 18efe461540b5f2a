// The constants, buffer types and settings every stage shares. The buffers
// themselves belong to an engine (core/engine/engine.h): each stage is handed
// the ones it works on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One block of the source: 4096 samples, one signed byte each.
inline constexpr std::size_t BLOCK_BYTES = 4096;
// One block as floats: 2048 complex values, real part of value k at 2k,
// imaginary part at 2k + 1.
inline constexpr std::size_t WORK_LEN = 4096;
inline constexpr std::size_t POINTS = WORK_LEN / 2;
// Gain applied when a levelled value is turned back into a sample.
inline constexpr float OUT_GAIN = 256.0f;
// Length of the segment that opens and closes every destination.
inline constexpr std::size_t BURST_BYTES = 1500;
// Length of the logistic fade curve: 256 points falling from about 1 to about
// 0, 0.5 at point 128. The edge fade of level_and_fade reads its first
// FADE_SPAN.
// The whole curve is the slope of a resonant low-pass over the spectrum, the
// filter that cutoff and resonance would set; the pipeline runs no such
// filter, so points 200..255 are built and never read.
inline constexpr std::size_t FADE_LEN = 256;
// Values faded at each end of work_buf.
inline constexpr std::size_t FADE_SPAN = 200;

// The buffer that carries samples between the source, the stages and the
// destination: blocks are read into it and written out of it (or, for full
// blocks of raw samples, packed and made in the I/O buffers themselves, with
// it left as if they had passed through it), and the bursts are built in its
// first BURST_BYTES bytes. Bytes are samples in two's complement.
using XferBuf = std::array<std::uint8_t, BLOCK_BYTES>;

// A block as two channels: the block's first half in the real parts (even
// indices), its second half in the imaginary parts (odd indices); between
// the two transforms, the block's spectrum. Its owner aligns it to a cache
// line for the vector stages.
using WorkBuf = std::array<float, WORK_LEN>;

// Falling logistic curve, built once per process and only read after that.
using FadeTable = std::array<float, FADE_LEN>;

// The ranges of the settings that have one, for every front end that reads
// or checks them.
inline constexpr int CUTOFF_LOWEST = 100;
inline constexpr int CUTOFF_HIGHEST = 1000;
inline constexpr int RESONANCE_LOWEST = 1;
inline constexpr int RESONANCE_HIGHEST = 64;
inline constexpr int DISTORT_LOWEST = 1;
inline constexpr int DISTORT_HIGHEST = 32;

// One run's settings as a front end takes them, each member's initialiser
// being the default: the command's two-name form, the library and every
// other caller start from these, so all give the same bytes for the same
// source.
struct Settings {
  std::int16_t cutoff = 400;    // CUTOFF_LOWEST..CUTOFF_HIGHEST
  std::int16_t resonance = 14;  // RESONANCE_LOWEST..RESONANCE_HIGHEST
  std::int16_t distort = 9;     // DISTORT_LOWEST..DISTORT_HIGHEST
  bool click = true;
  std::uint16_t bits = 8;       // 8 or 16, for a WAV destination
  bool gate = false;            // whether blocks quieter than gate_db are silenced
  std::int16_t gate_db = -40;   // GATE_LOWEST_DB..GATE_HIGHEST_DB, read only with gate
};

// The settings in force, as the stages and the destination's format read
// them: set from Settings when a run starts (use_settings), or by the
// six-argument form's parser, and changed only between blocks.
struct RunSettings {
  std::int16_t cutoff = 100;     // 100..1000, held but read by no stage
  std::int16_t resonance = 1;    // 1..64, held but read by no stage
  std::int16_t distort = 1;      // 1..32, the level every block's peak is set to
  std::int16_t click = 0;        // nonzero: the bursts hold noise
  std::uint16_t dest_bits = 8;   // 8 or 16: a WAV destination's bits per sample
  // 0: off. Else a block whose source peak (the largest magnitude of its own
  // signed 8-bit source samples, before any stage) is below it comes out as
  // silence; 1..128 (gate.h turns a level in dBFS into it).
  std::uint8_t gate_peak = 0;
};
