// A plugin instance as both formats see it: the ports the host connects and
// the stream they drive. The LV2 and LADSPA entry points are thin tables over
// these calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/stream/plugin_stream.h"

namespace vornik_plugin {

class PluginInstance {
 public:
  // A new instance, all its memory allocated here; nullptr without memory.
  static PluginInstance* create();
  static void destroy(PluginInstance* instance);  // nullptr is fine

  // Connects port `index` (ports.h) to the host's `data`; other indices are
  // ignored.
  void connect(std::uint32_t index, void* data);
  // A fresh stream from the next run() on.
  void activate();
  // Moves `count` samples from the input port to the output port with the
  // controls as they stand, and reports the latency.
  void run(std::size_t count);

 private:
  explicit PluginInstance(PluginStream* stream) : stream_(stream) {}
  ~PluginInstance();

  PluginStream* stream_;
  const float* in_ = nullptr;
  float* out_ = nullptr;
  const float* distort_ = nullptr;
  const float* click_ = nullptr;
  const float* gate_ = nullptr;
  float* latency_ = nullptr;
};

}  // namespace vornik_plugin
