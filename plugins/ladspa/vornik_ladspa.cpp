// The LADSPA plugin "vornik" (unique ID 22130): its descriptor, over the
// instance that both plugin formats share, with the LV2 plugin's ports,
// ranges and defaults.
#include <ladspa.h>

#include "plugins/stream/plugin_instance.h"
#include "plugins/stream/ports.h"

#if defined(_WIN32)
#define VORNIK_LADSPA_EXPORT extern "C" __declspec(dllexport)
#else
#define VORNIK_LADSPA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using namespace vornik_plugin;

constexpr unsigned long UNIQUE_ID = 22130;

const LADSPA_PortDescriptor port_kinds[PORT_COUNT] = {
    LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO,   LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,
    LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL, LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL,
    LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL, LADSPA_PORT_OUTPUT | LADSPA_PORT_CONTROL,
};

const char* const port_names[PORT_COUNT] = {"in", "out", "distort", "click", "gate", "latency"};

// LADSPA gives a default as a point of the range: distort's 9 is the low
// quarter of 1..32 (8.75) rounded, as hosts round an integer port's default;
// the gate's -121 is its minimum, the gate off.
const LADSPA_PortRangeHint port_ranges[PORT_COUNT] = {
    {0, 0.0f, 0.0f},
    {0, 0.0f, 0.0f},
    {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_INTEGER |
         LADSPA_HINT_DEFAULT_LOW,
     DISTORT_MIN, DISTORT_MAX},
    {LADSPA_HINT_TOGGLED | LADSPA_HINT_DEFAULT_0, 0.0f, 0.0f},
    {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_INTEGER |
         LADSPA_HINT_DEFAULT_MINIMUM,
     GATE_MIN, GATE_MAX},
    {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_INTEGER, 0.0f,
     static_cast<float>(VORNIK_LATENCY)},
};

static_assert(DISTORT_DEFAULT == 9.0f && DISTORT_MIN == 1.0f && DISTORT_MAX == 32.0f,
              "LADSPA_HINT_DEFAULT_LOW gives 9 only for 1..32");
static_assert(GATE_DEFAULT == GATE_MIN && CLICK_DEFAULT == 0.0f,
              "the other defaults are their ranges' minimum and 0");

LADSPA_Handle instantiate(const LADSPA_Descriptor*, unsigned long) {
  return PluginInstance::create();
}

void connect_port(LADSPA_Handle handle, unsigned long port, LADSPA_Data* data) {
  static_cast<PluginInstance*>(handle)->connect(static_cast<std::uint32_t>(port), data);
}

void activate(LADSPA_Handle handle) { static_cast<PluginInstance*>(handle)->activate(); }

void run(LADSPA_Handle handle, unsigned long count) {
  static_cast<PluginInstance*>(handle)->run(count);
}

void cleanup(LADSPA_Handle handle) {
  PluginInstance::destroy(static_cast<PluginInstance*>(handle));
}

const LADSPA_Descriptor descriptor = {
    UNIQUE_ID,
    "vornik",
    LADSPA_PROPERTY_HARD_RT_CAPABLE,
    "Vornik robot voice",
    "Vornik developers",
    "MIT",
    PORT_COUNT,
    port_kinds,
    port_names,
    port_ranges,
    nullptr,
    instantiate,
    connect_port,
    activate,
    run,
    nullptr,
    nullptr,
    nullptr,
    cleanup,
};

}  // namespace

VORNIK_LADSPA_EXPORT const LADSPA_Descriptor* ladspa_descriptor(unsigned long index) {
  return index == 0 ? &descriptor : nullptr;
}
