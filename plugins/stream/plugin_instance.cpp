#include "plugins/stream/plugin_instance.h"

#include <new>

#include "plugins/stream/ports.h"
#include "vornik.h"

namespace vornik_plugin {

PluginInstance* PluginInstance::create() {
  PluginStream* stream = PluginStream::create();
  if (stream == nullptr) return nullptr;
  PluginInstance* instance = new (std::nothrow) PluginInstance(stream);
  if (instance == nullptr) PluginStream::destroy(stream);
  return instance;
}

void PluginInstance::destroy(PluginInstance* instance) { delete instance; }

PluginInstance::~PluginInstance() { PluginStream::destroy(stream_); }

void PluginInstance::connect(std::uint32_t index, void* data) {
  switch (index) {
    case PORT_IN:
      in_ = static_cast<const float*>(data);
      break;
    case PORT_OUT:
      out_ = static_cast<float*>(data);
      break;
    case PORT_DISTORT:
      distort_ = static_cast<const float*>(data);
      break;
    case PORT_CLICK:
      click_ = static_cast<const float*>(data);
      break;
    case PORT_GATE:
      gate_ = static_cast<const float*>(data);
      break;
    case PORT_LATENCY:
      latency_ = static_cast<float*>(data);
      break;
    default:
      break;
  }
}

// The ports' memory is the host's to use until run(): neither connect nor
// activate touches it.
void PluginInstance::activate() { stream_->restart(); }

void PluginInstance::run(std::size_t count) {
  if (latency_ != nullptr) *latency_ = static_cast<float>(VORNIK_LATENCY);
  stream_->set_controls(distort_ != nullptr ? *distort_ : DISTORT_DEFAULT,
                        click_ != nullptr ? *click_ : CLICK_DEFAULT,
                        gate_ != nullptr ? *gate_ : GATE_DEFAULT);
  // Every port must be connected before run(); a host that leaves the audio
  // unconnected gets nothing done rather than a crash.
  if (in_ == nullptr || out_ == nullptr) return;
  stream_->run(in_, out_, count);
}

}  // namespace vornik_plugin
