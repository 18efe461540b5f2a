#include "plugins/stream/controls.h"

#include <cmath>

#include "plugins/stream/ports.h"

namespace vornik_plugin {
namespace {

// Nearest whole number within [low, high], halves away from zero; NaN is
// `otherwise`.
int whole_within(float value, float low, float high, float otherwise) {
  if (std::isnan(value)) value = otherwise;
  if (value < low) value = low;
  if (value > high) value = high;
  return static_cast<int>(std::lround(value));
}

}  // namespace

vornik_settings settings_from_controls(float distort, float click, float gate) {
  vornik_settings s;
  vornik_settings_default(&s);
  s.distort = whole_within(distort, DISTORT_MIN, DISTORT_MAX, DISTORT_DEFAULT);
  // A toggle is on above zero, as both plugin formats define it.
  s.click = click > 0.0f ? 1 : 0;
  const int gate_db = whole_within(gate, GATE_MIN, GATE_MAX, GATE_DEFAULT);
  s.gate = gate_db > static_cast<int>(GATE_MIN) ? 1 : 0;
  if (s.gate) s.gate_db = gate_db;
  return s;
}

}  // namespace vornik_plugin
