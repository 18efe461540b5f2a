// The plugin's ports, the same in the same order for LV2 and LADSPA: the
// audio in and out, the three controls with their ranges and defaults, and
// the latency it reports. The LV2 bundle's vornik.ttl says the same.
#pragma once

#include <cstdint>

namespace vornik_plugin {

enum Port : std::uint32_t {
  PORT_IN = 0,
  PORT_OUT = 1,
  PORT_DISTORT = 2,
  PORT_CLICK = 3,
  PORT_GATE = 4,
  PORT_LATENCY = 5,
  PORT_COUNT = 6
};

// distort: how hard each block is driven into clipping, a whole number.
inline constexpr float DISTORT_MIN = 1.0f;
inline constexpr float DISTORT_MAX = 32.0f;
inline constexpr float DISTORT_DEFAULT = 9.0f;

// click: the opening burst of noise at the start of a stream, off by
// default (in an editor it would overwrite a selection's first samples).
inline constexpr float CLICK_DEFAULT = 0.0f;

// gate: blocks quieter than this many dBFS come out silent; the lowest
// value, one below the engine's range, is the gate off.
inline constexpr float GATE_MIN = -121.0f;
inline constexpr float GATE_MAX = 0.0f;
inline constexpr float GATE_DEFAULT = GATE_MIN;

}  // namespace vornik_plugin
