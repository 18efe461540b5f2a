// The LV2 bundle loaded without lilv, which is not built for Windows: the
// binary that manifest.ttl names, its descriptor for the plugin's URI, and
// the port indices and symbols vornik.ttl gives, read as the bundle writes
// them.
#include <lv2/core/lv2.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <stdexcept>

#include "plugin_host.h"
#include "plugin_library.h"

namespace {

// Hosts the plugin by calling its C entry points itself. The constructor searches the bundle's
// Turtle files with regular expressions, picks the descriptor, instantiates it and connects the
// control ports once. run() then connects the audio buffers for each block and processes it.
// Failures while loading surface as exceptions.
const char* const PLUGIN_URI = "urn:vornik:plugin:robot";

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path named_binary(const std::filesystem::path& bundle) {
  std::smatch match;
  const std::string manifest = contents(bundle / "manifest.ttl");
  // The match points into `manifest`, so that string has to stay a named local. For `lv2:binary
  // <robot.so>` the result is the bundle's path followed by robot.so.
  if (!std::regex_search(manifest, match, std::regex(R"(lv2:binary\s*<([^>]+)>)"))) {
    throw std::runtime_error("manifest.ttl names no binary");
  }
  return bundle / match[1].str();
}

class DirectLv2Plugin final : public HostedPlugin {
 public:
  DirectLv2Plugin(const std::filesystem::path& bundle, double rate)
      : library_(named_binary(bundle)) {
    const std::string ttl = contents(bundle / "vornik.ttl");
    // Matches only an index directly followed by its symbol: `lv2:index 3 ; lv2:symbol "gate"`
    // stores 3 under "gate". A port written in another order stays out of index_.
    const std::regex port(R"re(lv2:index\s+(\d+)\s*;\s*lv2:symbol\s+"(\w+)")re");
    for (auto it = std::sregex_iterator(ttl.begin(), ttl.end(), port); it != std::sregex_iterator();
         ++it) {
      index_[(*it)[2].str()] = static_cast<uint32_t>(std::stoul((*it)[1].str()));
    }
    auto entry = reinterpret_cast<LV2_Descriptor_Function>(library_.symbol("lv2_descriptor"));
    if (entry == nullptr) throw std::runtime_error("the binary exports no lv2_descriptor");
    // An LV2 library returns null past its last descriptor, so a null descriptor_ after the loop
    // means that no URI matched.
    for (uint32_t i = 0; (descriptor_ = entry(i)) != nullptr; ++i) {
      if (std::string(descriptor_->URI) == PLUGIN_URI) break;
    }
    if (descriptor_ == nullptr) throw std::runtime_error("no plugin " + std::string(PLUGIN_URI));
    // LV2 wants the bundle path to end in a separator, and the feature list to end in a null
    // pointer even when it is empty.
    const std::string path = bundle.string() + "/";
    const LV2_Feature* const no_features[] = {nullptr};
    handle_ = descriptor_->instantiate(descriptor_, rate, path.c_str(), no_features);
    if (handle_ == nullptr) throw std::runtime_error("the plugin did not instantiate");
    descriptor_->connect_port(handle_, index_of("distort"), &distort);
    descriptor_->connect_port(handle_, index_of("click"), &click);
    descriptor_->connect_port(handle_, index_of("gate"), &gate);
    descriptor_->connect_port(handle_, index_of("latency"), &latency);
  }
  // The body runs before library_ is destroyed, so the library object still exists while cleanup
  // runs.
  ~DirectLv2Plugin() override {
    if (handle_ != nullptr) descriptor_->cleanup(handle_);
  }
  void activate() override {
    // LV2 lets a plugin leave activate and deactivate null.
    if (descriptor_->activate) descriptor_->activate(handle_);
  }
  void deactivate() override {
    if (descriptor_->deactivate) descriptor_->deactivate(handle_);
  }
  void run(const float* in, float* out, std::size_t count) override {
    // The buffers may differ from call to call, so both are connected before each run.
    descriptor_->connect_port(handle_, index_of("in"), const_cast<float*>(in));
    descriptor_->connect_port(handle_, index_of("out"), out);
    descriptor_->run(handle_, static_cast<uint32_t>(count));
  }
  std::size_t port_count() const override { return index_.size(); }
  PortInfo port(std::size_t) const override {
    throw std::logic_error("ranges and defaults are read through lilv only");
  }

 private:
  uint32_t index_of(const std::string& symbol) const {
    const auto at = index_.find(symbol);
    if (at == index_.end()) throw std::runtime_error("vornik.ttl has no port " + symbol);
    return at->second;
  }

  PluginLibrary library_;
  std::map<std::string, uint32_t> index_;
  const LV2_Descriptor* descriptor_ = nullptr;
  LV2_Handle handle_ = nullptr;
};

}  // namespace

// lv2_host_lilv.cpp defines the same function, so a program can link only one of the two.
std::unique_ptr<HostedPlugin> load_lv2_bundle(const std::filesystem::path& bundle, double rate) {
  return std::make_unique<DirectLv2Plugin>(bundle, rate);
}
