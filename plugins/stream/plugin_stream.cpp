#include "plugins/stream/plugin_stream.h"

#include <cstring>
#include <new>

#include "plugins/stream/controls.h"
#include "plugins/stream/ports.h"

namespace vornik_plugin {
namespace {

bool same_settings(const vornik_settings& a, const vornik_settings& b) {
  return a.cutoff == b.cutoff && a.resonance == b.resonance && a.distort == b.distort &&
         a.click == b.click && a.gate == b.gate && (a.gate == 0 || a.gate_db == b.gate_db);
}

// An engine's output byte as a host's float sample.
constexpr float FLOAT_PER_STEP = 1.0f / 128.0f;

}  // namespace

PluginStream* PluginStream::create() {
  const vornik_settings start =
      settings_from_controls(DISTORT_DEFAULT, CLICK_DEFAULT, GATE_DEFAULT);
  vornik_engine* engine = nullptr;
  if (vornik_engine_new(&start, &engine) != VORNIK_OK) return nullptr;
  PluginStream* stream = new (std::nothrow) PluginStream(engine);
  if (stream == nullptr) {
    vornik_engine_free(engine);
    return nullptr;
  }
  stream->warm_up();
  return stream;
}

// Two blocks of silence through the whole stream, output dropped: every page
// the stream writes is touched here, at instantiation, rather than by the
// first run() on the host's audio thread. The next run() starts afresh.
void PluginStream::warm_up() {
  std::memset(in_samples_, 0, sizeof in_samples_);
  begin_stream();
  for (int block = 0; block < 2; ++block) {
    feed(CHUNK);
    pending_count_ = 0;
  }
  fresh_ = true;
}

void PluginStream::destroy(PluginStream* stream) { delete stream; }

PluginStream::PluginStream(vornik_engine* engine) : engine_(engine) {
  wanted_ = settings_from_controls(DISTORT_DEFAULT, CLICK_DEFAULT, GATE_DEFAULT);
  in_force_ = wanted_;
}

PluginStream::~PluginStream() { vornik_engine_free(engine_); }

void PluginStream::set_controls(float distort, float click, float gate) {
  wanted_ = settings_from_controls(distort, click, gate);
}

// The stream starts with the controls as they are at its first run(), so
// that the opening segment follows the click control the host set.
void PluginStream::begin_stream() {
  vornik_engine_configure(engine_, &wanted_);
  in_force_ = wanted_;
  vornik_engine_reset(engine_);
  opening_left_ = VORNIK_BURST_SAMPLES;
  pending_count_ = 0;
  fresh_ = false;
}

// Appends engine output to what waits to be given, with the gap of silence
// after the opening segment. PENDING_ROOM always suffices (see the header);
// the bound is checked all the same, so that no fault elsewhere can write
// past the buffer.
void PluginStream::keep(const std::int8_t* samples, std::size_t count) {
  const std::size_t limit = PENDING_ROOM - GAP;
  const std::size_t room = pending_count_ < limit ? limit - pending_count_ : 0;
  if (count > room) count = room;
  if (opening_left_ > 0) {
    const std::size_t opening = count < opening_left_ ? count : opening_left_;
    std::memcpy(pending_ + pending_count_, samples, opening);
    pending_count_ += opening;
    opening_left_ -= opening;
    samples += opening;
    count -= opening;
    if (opening_left_ > 0) return;
    std::memset(pending_ + pending_count_, 0, GAP);
    pending_count_ += GAP;
  }
  std::memcpy(pending_ + pending_count_, samples, count);
  pending_count_ += count;
}

// Pushes in_samples_[0, count) into the engine. With room for
// VORNIK_OUTPUT_ROOM(count) one call takes it all; the loop only guards
// against an engine that takes less.
void PluginStream::feed(std::size_t count) {
  std::size_t taken = 0;
  for (;;) {
    std::size_t used = 0, made = 0;
    if (vornik_process(engine_, in_samples_ + taken, count - taken, &used, engine_out_,
                       sizeof engine_out_, &made) != VORNIK_OK) {
      return;
    }
    keep(engine_out_, made);
    taken += used;
    if (taken == count || (used == 0 && made == 0)) return;
  }
}

void PluginStream::run(const float* in, float* out, std::size_t count) {
  if (fresh_) {
    begin_stream();
  } else if (!same_settings(wanted_, in_force_)) {
    vornik_engine_configure(engine_, &wanted_);
    in_force_ = wanted_;
  }
  while (count > 0) {
    const std::size_t chunk = count < CHUNK ? count : CHUNK;
    // The whole chunk is read before any of its output is written, so the
    // host may hand the same buffer for both.
    vornik_samples_from_float(in, chunk, in_samples_);
    feed(chunk);
    // Every processed sample due here is ready (see the header); should
    // fewer be, the rest of the chunk is silence rather than stale data.
    const std::size_t given = chunk < pending_count_ ? chunk : pending_count_;
    for (std::size_t i = 0; i < given; ++i) out[i] = pending_[i] * FLOAT_PER_STEP;
    for (std::size_t i = given; i < chunk; ++i) out[i] = 0.0f;
    pending_count_ -= given;
    std::memmove(pending_, pending_ + given, pending_count_);
    in += chunk;
    out += chunk;
    count -= chunk;
  }
}

}  // namespace vornik_plugin
