// One plugin instance's stream: the host's float samples through its own
// engine and back, delayed by exactly VORNIK_LATENCY samples.
//
// Output sample t of a stream (t counted from its start) is:
//   t < 1500          the engine's opening segment: noise with click on,
//                     silence without;
//   1500 <= t < 4096  silence;
//   t >= 4096         processed sample t - 4096.
// A block's processed samples are ready as soon as its last sample has gone
// in, so every run() call gives its whole output whatever its length. A
// stream has no end: there is no closing segment, and the last partial
// block comes out once the host has sent what completes it.
//
// Everything is held in the object, allocated once by create(): run() makes
// no system call, takes no lock and allocates nothing. One stream is one
// thread's at a time; different streams share nothing that changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vornik.h"

namespace vornik_plugin {

class PluginStream {
 public:
  // A new stream with the controls' defaults; nullptr without memory.
  static PluginStream* create();
  static void destroy(PluginStream* stream);  // nullptr is fine

  // The controls' values for the next run() (any floats: see controls.h).
  void set_controls(float distort, float click, float gate);
  // Starts a fresh stream at the next run(), as a host's activate asks.
  void restart() { fresh_ = true; }
  // Takes `count` samples of `in` and gives `count` samples into `out`;
  // `in` and `out` may be the same buffer.
  void run(const float* in, float* out, std::size_t count);

 private:
  explicit PluginStream(vornik_engine* engine);
  ~PluginStream();
  void warm_up();
  void begin_stream();
  void feed(std::size_t count);
  void keep(const std::int8_t* samples, std::size_t count);

  // Samples of one run() converted and pushed at a time.
  static constexpr std::size_t CHUNK = VORNIK_BLOCK_SAMPLES;
  // Silence between the opening segment and the first processed sample.
  static constexpr std::size_t GAP = VORNIK_LATENCY - VORNIK_BURST_SAMPLES;
  // Output waiting to be given: at most VORNIK_LATENCY samples are left
  // between calls (t + 4096 samples made when t have been given, less what
  // the last partial block holds back), and one chunk's push makes at most
  // what VORNIK_OUTPUT_ROOM(CHUNK) allows, plus the gap after the opening
  // segment.
  static constexpr std::size_t PENDING_ROOM = VORNIK_LATENCY + VORNIK_OUTPUT_ROOM(CHUNK) + GAP;

  vornik_engine* engine_;
  vornik_settings wanted_;        // the controls as last set
  vornik_settings in_force_;      // what the engine was last given
  bool fresh_ = true;             // the next run() starts a stream
  std::size_t opening_left_ = 0;  // samples of the opening segment still to come
  std::size_t pending_count_ = 0;
  std::int8_t in_samples_[CHUNK];
  std::int8_t engine_out_[VORNIK_OUTPUT_ROOM(CHUNK)];
  std::int8_t pending_[PENDING_ROOM];
};

}  // namespace vornik_plugin
