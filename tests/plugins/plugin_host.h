// A small plugin host for the tests: loads the installed LV2 bundle (through
// lilv, as real LV2 hosts do) or the installed LADSPA file (as LADSPA hosts
// do) and runs one instance over float buffers.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

enum class PluginFormat { lv2, ladspa };
const char* format_name(PluginFormat format);

// What a host reads of a control port.
struct PortInfo {
  std::string name;  // the LV2 symbol, the LADSPA name
  bool input = false;
  bool audio = false;
  bool integer = false;
  bool toggled = false;
  float minimum = 0, maximum = 0, fallback = 0;  // fallback: the default
  bool has_range = false, has_default = false;
};

class HostedPlugin {
 public:
  virtual ~HostedPlugin() = default;
  virtual void activate() = 0;
  virtual void deactivate() = 0;
  // Connects the audio ports to `in` and `out` (which may be the same
  // buffer) and runs `count` samples, as a host does for each block.
  virtual void run(const float* in, float* out, std::size_t count) = 0;
  virtual std::size_t port_count() const = 0;
  virtual PortInfo port(std::size_t index) const = 0;

  // The control ports' memory, connected at load: the host sets these
  // before a run and reads the latency after it.
  float distort = 9, click = 0, gate = -121;
  float latency = -1;
};

// The LV2 plugin in `bundle`: through lilv, or on Windows, where lilv is not
// built, by the binary the manifest names and the ports vornik.ttl gives.
std::unique_ptr<HostedPlugin> load_lv2_bundle(const std::filesystem::path& bundle, double rate);

// The installed plugin of `format` under PREFIX (PREFIX/lib/lv2/vornik.lv2,
// PREFIX/lib/ladspa/vornik.so; on Windows PREFIX/vornik.lv2 and
// PREFIX/ladspa/vornik.dll), instantiated at `rate`; throws with the
// reason when it cannot be loaded.
std::unique_ptr<HostedPlugin> load_plugin(PluginFormat format, const std::filesystem::path& prefix,
                                          double rate);
