// The C API: each vornik_engine is an Engine fed as a stream, with the
// caller's arguments checked before the engine sees them.
#include "vornik.h"

#include <cstdint>
#include <new>

#include "core/engine/engine.h"
#include "core/formats/wav_frames.h"
#include "core/stages/gate.h"

// Holds the Engine by value, so one allocation and one delete cover both, and C callers only ever
// see a pointer to an incomplete type.
struct vornik_engine {
  Engine engine;
};

namespace {

bool in_range(int value, int lowest, int highest) { return value >= lowest && value <= highest; }

// The library's settings as the engine takes them, or false when one lies
// outside its range.
bool engine_settings(const vornik_settings* s, Settings& out) {
  // Every check comes before the first write to `out`, so a refused `s` leaves it as it was.
  // gate_db counts only when gate is 1.
  if (s == nullptr || !in_range(s->cutoff, CUTOFF_LOWEST, CUTOFF_HIGHEST) ||
      !in_range(s->resonance, RESONANCE_LOWEST, RESONANCE_HIGHEST) ||
      !in_range(s->distort, DISTORT_LOWEST, DISTORT_HIGHEST) || !in_range(s->click, 0, 1) ||
      !in_range(s->gate, 0, 1) ||
      (s->gate == 1 && !in_range(s->gate_db, GATE_LOWEST_DB, GATE_HIGHEST_DB))) {
    return false;
  }
  // The casts rely on the checks above: unchecked, a cutoff of 65636 would wrap to 100 in 16 bits
  // and pass for a valid one.
  out.cutoff = static_cast<std::int16_t>(s->cutoff);
  out.resonance = static_cast<std::int16_t>(s->resonance);
  out.distort = static_cast<std::int16_t>(s->distort);
  out.click = s->click == 1;
  out.gate = s->gate == 1;
  // With the gate off the caller's gate_db was never checked, so the default goes in instead.
  out.gate_db = static_cast<std::int16_t>(s->gate == 1 ? s->gate_db : Settings{}.gate_db);
  return true;
}

// Whether the byte ranges [a, a + a_len) and [b, b + b_len) share a byte.
bool overlap(const void* a, std::size_t a_len, const void* b, std::size_t b_len) {
  // Compared as integers, since ordering pointers into unrelated arrays is unspecified in C++.
  const auto start_a = reinterpret_cast<std::uintptr_t>(a);
  const auto start_b = reinterpret_cast<std::uintptr_t>(b);
  // Ends are exclusive, so adjacent buffers pass: 10 bytes at 100 and 10 at 110 fail the second
  // test, 110 < 110. An empty range overlaps nothing.
  return a_len > 0 && b_len > 0 && start_a < start_b + b_len && start_b < start_a + a_len;
}

}  // namespace

extern "C" {

void vornik_settings_default(vornik_settings* s) {
  if (s == nullptr) return;
  const Settings defaults;
  s->cutoff = defaults.cutoff;
  s->resonance = defaults.resonance;
  s->distort = defaults.distort;
  s->click = defaults.click ? 1 : 0;
  s->gate = defaults.gate ? 1 : 0;
  s->gate_db = defaults.gate_db;
}

int vornik_engine_new(const vornik_settings* s, vornik_engine** engine) {
  if (engine == nullptr) return VORNIK_E_ARGUMENT;
  *engine = nullptr;
  Settings settings;
  if (!engine_settings(s, settings)) return VORNIK_E_ARGUMENT;
  // The nothrow form turns a failed allocation into a null pointer, and so into an error code for
  // C callers, who cannot catch an exception.
  auto* made = new (std::nothrow) vornik_engine;
  if (made == nullptr) return VORNIK_E_MEMORY;
  // Settings go in before the stream starts, so its opening segment falls under them.
  made->engine.use_settings(settings);
  made->engine.start_stream();
  *engine = made;
  return VORNIK_OK;
}

int vornik_engine_configure(vornik_engine* e, const vornik_settings* s) {
  Settings settings;
  // The settings are converted into a local first, so the engine is untouched unless all of them
  // pass.
  if (e == nullptr || !engine_settings(s, settings)) return VORNIK_E_ARGUMENT;
  e->engine.use_settings(settings);
  return VORNIK_OK;
}

int vornik_engine_reset(vornik_engine* e) {
  if (e == nullptr) return VORNIK_E_ARGUMENT;
  e->engine.start_stream();
  return VORNIK_OK;
}

int vornik_process(vornik_engine* e, const int8_t* in, size_t in_len, size_t* in_used,
                   int8_t* out, size_t out_len, size_t* out_done) {
  // Zeroed before any check, so each error return leaves both counts at 0, even when only one of
  // the pointers was given.
  if (in_used != nullptr) *in_used = 0;
  if (out_done != nullptr) *out_done = 0;
  if (e == nullptr || in_used == nullptr || out_done == nullptr ||
      (out == nullptr && out_len > 0) || (in != nullptr && overlap(in, in_len, out, out_len))) {
    return VORNIK_E_ARGUMENT;
  }
  // Only real input is refused after the end; a null `in` must still get through to drain what is
  // left.
  if (in != nullptr && e->engine.stream_ended()) return VORNIK_E_STATE;
  const StreamStep step =
      e->engine.stream(reinterpret_cast<const std::uint8_t*>(in), in == nullptr ? 0 : in_len,
                       reinterpret_cast<std::uint8_t*>(out), out_len);
  *in_used = step.in_used;
  *out_done = step.out_done;
  return VORNIK_OK;
}

void vornik_engine_free(vornik_engine* e) { delete e; }

int vornik_samples_from_float(const float* in, size_t count, int8_t* out) {
  // With a count of 0 nothing is read or written, so null pointers are accepted.
  if (count > 0 && (in == nullptr || out == nullptr)) return VORNIK_E_ARGUMENT;
  for (size_t i = 0; i < count; ++i) out[i] = float_sample(in[i]);
  return VORNIK_OK;
}

const char* vornik_strerror(int error) {
  switch (error) {
    case VORNIK_OK:
      return "no error";
    case VORNIK_E_ARGUMENT:
      return "a null pointer, overlapping buffers or a setting out of its range";
    case VORNIK_E_MEMORY:
      return "no memory for a new engine";
    case VORNIK_E_STATE:
      return "input after the end of the stream";
    default:
      return "no such vornik error code";
  }
}

const char* vornik_version(void) { return VORNIK_VERSION; }

}  // extern "C"
