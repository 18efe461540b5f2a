/*
 * Lets the tests drive an installed plugin of either format through one interface. load_plugin
 * picks the path by format and platform; LV2 bundles go to load_lv2_bundle, while a LADSPA file is
 * opened here, its descriptor found, an instance made and its control ports tied to the host's own
 * fields. A caller sets those fields, activates, runs block by block and then reads the latency.
 * Port hints are translated into PortInfo, so that both formats can be compared.
 */
#include "plugin_host.h"

#include <ladspa.h>

#include <cmath>
#include <stdexcept>

#include "plugin_library.h"

const char* format_name(PluginFormat format) {
  return format == PluginFormat::lv2 ? "lv2" : "ladspa";
}

namespace {

class LadspaPlugin final : public HostedPlugin {
 public:
  LadspaPlugin(const std::filesystem::path& file, double rate) : library_(file) {
    auto entry = reinterpret_cast<LADSPA_Descriptor_Function>(library_.symbol("ladspa_descriptor"));
    // The order matters: the label is read only once the entry point and its first descriptor are
    // known to exist.
    if (entry == nullptr || (descriptor_ = entry(0)) == nullptr ||
        std::string(descriptor_->Label) != "vornik") {
      fail("no LADSPA plugin vornik in " + file.string());
    }
    instance_ = descriptor_->instantiate(descriptor_, static_cast<unsigned long>(rate));
    if (instance_ == nullptr) fail("the plugin did not instantiate");
    in_ = index_of("in");
    out_ = index_of("out");
    // The plugin keeps these addresses, so the object must stay where it is for as long as the
    // instance lives.
    descriptor_->connect_port(instance_, index_of("distort"), &distort);
    descriptor_->connect_port(instance_, index_of("click"), &click);
    descriptor_->connect_port(instance_, index_of("gate"), &gate);
    descriptor_->connect_port(instance_, index_of("latency"), &latency);
  }
  ~LadspaPlugin() override {
    if (instance_ != nullptr) descriptor_->cleanup(instance_);
  }
  void activate() override {
    // LADSPA lets a plugin leave activate and deactivate null.
    if (descriptor_->activate) descriptor_->activate(instance_);
  }
  void deactivate() override {
    if (descriptor_->deactivate) descriptor_->deactivate(instance_);
  }
  void run(const float* in, float* out, std::size_t count) override {
    // Reconnected for each block, since the caller's buffers may move between runs. The cast is
    // needed because connect_port takes a non-const pointer even for an input.
    descriptor_->connect_port(instance_, in_, const_cast<float*>(in));
    descriptor_->connect_port(instance_, out_, out);
    descriptor_->run(instance_, count);
  }
  std::size_t port_count() const override { return descriptor_->PortCount; }
  PortInfo port(std::size_t index) const override {
    const LADSPA_PortDescriptor kind = descriptor_->PortDescriptors[index];
    const LADSPA_PortRangeHint& hint = descriptor_->PortRangeHints[index];
    const int hints = hint.HintDescriptor;
    PortInfo info;
    info.name = descriptor_->PortNames[index];
    info.input = LADSPA_IS_PORT_INPUT(kind);
    info.audio = LADSPA_IS_PORT_AUDIO(kind);
    info.integer = LADSPA_IS_HINT_INTEGER(hints);
    info.toggled = LADSPA_IS_HINT_TOGGLED(hints);
    info.has_range = LADSPA_IS_HINT_BOUNDED_BELOW(hints) && LADSPA_IS_HINT_BOUNDED_ABOVE(hints);
    info.minimum = hint.LowerBound;
    info.maximum = hint.UpperBound;
    // A toggled port counts as 0 to 1 whatever its bounds say.
    if (info.toggled) {
      info.has_range = true;
      info.minimum = 0;
      info.maximum = 1;
    }
    // The defaults as the LADSPA header defines them, an integer port's
    // rounded.
    info.has_default = true;
    const float low = hint.LowerBound, high = hint.UpperBound;
    switch (hints & LADSPA_HINT_DEFAULT_MASK) {
      case LADSPA_HINT_DEFAULT_MINIMUM:
        info.fallback = low;
        break;
      case LADSPA_HINT_DEFAULT_LOW:
        // With bounds 1 and 32 this gives 0.75 + 8 = 8.75, which the rounding below turns into 9
        // for an integer port.
        info.fallback = low * 0.75f + high * 0.25f;
        break;
      case LADSPA_HINT_DEFAULT_MIDDLE:
        info.fallback = low * 0.5f + high * 0.5f;
        break;
      case LADSPA_HINT_DEFAULT_HIGH:
        info.fallback = low * 0.25f + high * 0.75f;
        break;
      case LADSPA_HINT_DEFAULT_MAXIMUM:
        info.fallback = high;
        break;
      case LADSPA_HINT_DEFAULT_0:
        info.fallback = 0;
        break;
      case LADSPA_HINT_DEFAULT_1:
        info.fallback = 1;
        break;
      default:
        info.has_default = false;
        break;
    }
    if (info.integer) info.fallback = std::round(info.fallback);
    return info;
  }

 private:
  // Called only during construction, where a throw skips this class's destructor, so the instance
  // has to be cleaned up here first.
  [[noreturn]] void fail(const std::string& why) {
    if (instance_ != nullptr) descriptor_->cleanup(instance_);
    throw std::runtime_error(why);
  }
  unsigned long index_of(const char* name) {
    for (unsigned long i = 0; i < descriptor_->PortCount; ++i) {
      if (std::string(descriptor_->PortNames[i]) == name) return i;
    }
    fail(std::string("no port ") + name);
  }

  // Declared first, hence destroyed last: the library stays loaded while the destructor calls
  // cleanup in it.
  PluginLibrary library_;
  const LADSPA_Descriptor* descriptor_ = nullptr;
  LADSPA_Handle instance_ = nullptr;
  unsigned long in_ = 0, out_ = 0;
};

}  // namespace

// Where `cmake --install` puts the plugins: as Debian's plugin packages do,
// or in the folder of the Windows zip.
std::unique_ptr<HostedPlugin> load_plugin(PluginFormat format, const std::filesystem::path& prefix,
                                          double rate) {
#ifdef _WIN32
  if (format == PluginFormat::lv2) return load_lv2_bundle(prefix / "vornik.lv2", rate);
  return std::make_unique<LadspaPlugin>(prefix / "ladspa/vornik.dll", rate);
#else
  if (format == PluginFormat::lv2) return load_lv2_bundle(prefix / "lib/lv2/vornik.lv2", rate);
  return std::make_unique<LadspaPlugin>(prefix / "lib/ladspa/vornik.so", rate);
#endif
}
