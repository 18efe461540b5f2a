// The LV2 bundle loaded through lilv, as Linux's LV2 hosts load it.
#include <lilv/lilv.h>

#include <stdexcept>

#include "plugin_host.h"

namespace {

// Hosts the plugin through lilv, which parses the bundle's data and finds the ports by symbol. The
// constructor loads this one bundle into a fresh world, instantiates the plugin and connects the
// control ports once; run() connects the audio buffers for each block. Port descriptions come from
// the same world, which therefore lives as long as the object.
const char* const PLUGIN_URI = "urn:vornik:plugin:robot";

class Lv2Plugin final : public HostedPlugin {
 public:
  Lv2Plugin(const std::filesystem::path& bundle, double rate) : world_(lilv_world_new()) {
    // The trailing slash makes the URI name a folder, as lilv expects of a bundle. No other
    // bundles are loaded, so an installed copy of the plugin cannot be found instead.
    LilvNode* bundle_uri = lilv_new_file_uri(world_, nullptr, (bundle.string() + "/").c_str());
    lilv_world_load_bundle(world_, bundle_uri);
    lilv_node_free(bundle_uri);
    LilvNode* uri = lilv_new_uri(world_, PLUGIN_URI);
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    if (plugin_ == nullptr) fail("no plugin " + std::string(PLUGIN_URI) + " in " + bundle.string());
    instance_ = lilv_plugin_instantiate(plugin_, rate, nullptr);
    if (instance_ == nullptr) fail("the plugin did not instantiate");
    // The audio indices are kept because run() needs them for each block; the control ports'
    // indices are used once, here.
    in_ = index_of("in");
    out_ = index_of("out");
    lilv_instance_connect_port(instance_, index_of("distort"), &distort);
    lilv_instance_connect_port(instance_, index_of("click"), &click);
    lilv_instance_connect_port(instance_, index_of("gate"), &gate);
    lilv_instance_connect_port(instance_, index_of("latency"), &latency);
  }
  // The instance goes before the world that its plugin data belongs to.
  ~Lv2Plugin() override {
    if (instance_ != nullptr) lilv_instance_free(instance_);
    lilv_world_free(world_);
  }
  void activate() override { lilv_instance_activate(instance_); }
  void deactivate() override { lilv_instance_deactivate(instance_); }
  void run(const float* in, float* out, std::size_t count) override {
    lilv_instance_connect_port(instance_, in_, const_cast<float*>(in));
    lilv_instance_connect_port(instance_, out_, out);
    lilv_instance_run(instance_, static_cast<uint32_t>(count));
  }
  std::size_t port_count() const override { return lilv_plugin_get_num_ports(plugin_); }
  // Expects an index below port_count(). The symbol's node belongs to the port and is not freed
  // here, unlike the range nodes, which the caller owns.
  PortInfo port(std::size_t index) const override {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, static_cast<uint32_t>(index));
    PortInfo info;
    info.name = lilv_node_as_string(lilv_port_get_symbol(plugin_, port));
    info.input = has_class(port, LILV_URI_INPUT_PORT);
    info.audio = has_class(port, LILV_URI_AUDIO_PORT);
    info.integer = has_property(port, LV2_CORE_PREFIX "integer");
    info.toggled = has_property(port, LV2_CORE_PREFIX "toggled");
    LilvNode *fallback = nullptr, *minimum = nullptr, *maximum = nullptr;
    lilv_port_get_range(plugin_, port, &fallback, &minimum, &maximum);
    // Both bounds are needed: a port with a minimum alone gets info.minimum set, yet has_range
    // stays false. Freeing a null node does nothing, so absent values need no check below.
    info.has_range = minimum != nullptr && maximum != nullptr;
    info.has_default = fallback != nullptr;
    if (minimum) info.minimum = lilv_node_as_float(minimum);
    if (maximum) info.maximum = lilv_node_as_float(maximum);
    if (fallback) info.fallback = lilv_node_as_float(fallback);
    lilv_node_free(fallback);
    lilv_node_free(minimum);
    lilv_node_free(maximum);
    return info;
  }

 private:
  // For use in the constructor only, directly or through index_of(). An exception there keeps the
  // destructor from running, so the instance and world are freed by hand; called on a finished
  // object, this would make the destructor free them again.
  [[noreturn]] void fail(const std::string& why) {
    if (instance_ != nullptr) lilv_instance_free(instance_);
    lilv_world_free(world_);
    throw std::runtime_error(why);
  }
  uint32_t index_of(const char* symbol) {
    LilvNode* node = lilv_new_string(world_, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
    lilv_node_free(node);
    if (port == nullptr) fail(std::string("no port ") + symbol);
    return lilv_port_get_index(plugin_, port);
  }
  bool has_class(const LilvPort* port, const char* uri) const {
    LilvNode* node = lilv_new_uri(world_, uri);
    const bool is = lilv_port_is_a(plugin_, port, node);
    lilv_node_free(node);
    return is;
  }
  bool has_property(const LilvPort* port, const char* uri) const {
    LilvNode* node = lilv_new_uri(world_, uri);
    const bool has = lilv_port_has_property(plugin_, port, node);
    lilv_node_free(node);
    return has;
  }

  LilvWorld* world_;
  // Borrowed from world_, so it is never freed on its own.
  const LilvPlugin* plugin_ = nullptr;
  LilvInstance* instance_ = nullptr;
  uint32_t in_ = 0, out_ = 0;
};

}  // namespace

std::unique_ptr<HostedPlugin> load_lv2_bundle(const std::filesystem::path& bundle, double rate) {
  return std::make_unique<Lv2Plugin>(bundle, rate);
}
