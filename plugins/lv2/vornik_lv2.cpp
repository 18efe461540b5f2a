// The LV2 plugin urn:vornik:plugin:robot: its descriptor, over the instance
// that both plugin formats share. The bundle's vornik.ttl describes its ports.
#include <lv2/core/lv2.h>

#include "plugins/stream/plugin_instance.h"

namespace {

using vornik_plugin::PluginInstance;

// The sample rate, bundle path and features are ignored. A null result, when memory runs out,
// tells the host that instantiation failed.
LV2_Handle instantiate(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*) {
  return PluginInstance::create();
}

void connect_port(LV2_Handle handle, uint32_t port, void* data) {
  static_cast<PluginInstance*>(handle)->connect(port, data);
}

void activate(LV2_Handle handle) { static_cast<PluginInstance*>(handle)->activate(); }

void run(LV2_Handle handle, uint32_t count) { static_cast<PluginInstance*>(handle)->run(count); }

void cleanup(LV2_Handle handle) { PluginInstance::destroy(static_cast<PluginInstance*>(handle)); }

const void* extension_data(const char*) { return nullptr; }

// Initialisers are positional and must follow LV2_Descriptor's field order; the null one is
// deactivate, which LV2 lets a plugin omit.
const LV2_Descriptor descriptor = {
    "urn:vornik:plugin:robot",
    instantiate,
    connect_port,
    activate,
    run,
    nullptr,
    cleanup,
    extension_data,
};

}  // namespace

// Hosts ask for index 0, 1 and so on until they get null, so 1 ends the list.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &descriptor : nullptr;
}
