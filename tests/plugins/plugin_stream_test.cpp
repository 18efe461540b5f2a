// The installed plugins, LV2 through lilv and LADSPA through its loader, run
// as a host runs them, against the command's own samples: delayed by the
// reported latency, in any block size and at any rate.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <thread>

#include "../files.h"
#include "../wav_files.h"
#include "plugin_host.h"
#include "plugin_streams.h"

namespace {

constexpr std::size_t LATENCY = 4096;
const PluginFormat FORMATS[] = {PluginFormat::lv2, PluginFormat::ladspa};
const double RATES[] = {8000, 44100, 48000, 96000};

// A source whose middle block is so quiet that a gate of -40 dBFS or -30
// silences it, between two loud ones.
std::string loud_quiet_loud() {
  std::string quiet = noise(4096, 7);
  for (char& c : quiet) c = static_cast<char>(static_cast<signed char>(c) % 2);
  return noise(4096, 5) + quiet + noise(5000, 6);
}

struct Source {
  std::string name;
  std::string samples;
};

std::vector<Source> sources() {
  std::vector<Source> list;
  for (std::size_t length : {1, 1499, 4095, 4096, 4097, 12295, 65537}) {
    list.push_back(
        {std::to_string(length) + " samples", noise(length, static_cast<unsigned>(length))});
  }
  list.push_back({"loud, quiet, loud", loud_quiet_loud()});
  list.push_back({"the example speech", read_file(VORNIK_EXAMPLE)});
  return list;
}

const std::vector<PluginSettings> SETTINGS = {
    {9, false, -121}, {1, true, -121}, {32, true, -40}, {9, false, -30}};

const std::vector<Blocks> BLOCKS = {
    {{1}, 0, "1"},       {{64}, 0, "64"},        {{4096}, 0, "4096"},
    {{4097}, 0, "4097"}, {{}, 12345, "varying"},
};

// The source and 4096 samples of silence after it, as a host that flushes a
// plugin's latency sends them: the plugin's output then holds every source
// sample, its last partial block completed by that silence.
std::string flushed(const std::string& source) { return source + std::string(LATENCY, '\0'); }

// The command's output for a flushed source, as the plugin should give it.
std::string expected_for(const std::string& input, const PluginSettings& settings) {
  return expected_plugin_output(command_output(input, settings), input.size());
}

void expect_exact(const std::vector<float>& out, const std::string& expected,
                  const std::string& what) {
  std::size_t inexact = 0;
  const std::string got = output_samples(out, &inexact);
  EXPECT_EQ(inexact, 0u) << what << ": output samples that are not a whole step";
  ASSERT_EQ(got.size(), expected.size()) << what;
  EXPECT_TRUE(got == expected) << what << ": first difference at sample "
                               << first_difference(got, expected);
}

TEST(PluginStreams, GiveTheCommandsSamplesAfterTheLatency) {
  std::size_t turn = 0;
  for (const Source& source : sources()) {
    const std::string input = flushed(source.samples);
    const std::vector<float> floats = host_floats(input);
    for (const PluginSettings& settings : SETTINGS) {
      const std::string expected = expected_for(input, settings);
      for (PluginFormat format : FORMATS) {
        for (const Blocks& blocks : BLOCKS) {
          const double rate = RATES[turn++ % 4];
          const std::string what = std::string(format_name(format)) + ", " + source.name + ", " +
                                   describe(settings) + ", blocks of " + blocks.name + ", rate " +
                                   std::to_string(static_cast<int>(rate));
          auto plugin = load_plugin(format, plugin_prefix(), rate);
          set_controls(*plugin, settings);
          plugin->activate();
          // Every other case runs in place, one buffer for both ports.
          expect_exact(run_in_blocks(*plugin, floats, blocks, turn % 2 == 0), expected, what);
          EXPECT_EQ(plugin->latency, static_cast<float>(LATENCY)) << what;
        }
      }
    }
  }
}

// A host's float sample becomes the sample the command reads for the same
// float in a 32-bit float WAV: out of range, between steps, tiny, NaN.
TEST(PluginStreams, FloatSamplesAreReadAsTheCommandReadsAFloatWav) {
  std::vector<double> values;
  std::vector<float> floats;
  unsigned state = 1;
  for (std::size_t i = 0; i < 9000; ++i) {
    state = state * 1103515245u + 12345u;
    const double x = (static_cast<double>(state >> 8) / (1u << 24) - 0.5) * 2.6;
    values.push_back(static_cast<float>(x));
  }
  const double specials[] = {1.0,          -1.0,  0.99609375,      0.998046875,
                             -0.001953125, 1e-30, -1e-30,          std::nan(""),
                             4.0,          -4.0,  0.5 + 1.0 / 512, -0.5 - 1.0 / 512};
  for (std::size_t i = 0; i < std::size(specials); ++i) values[100 + 7 * i] = specials[i];
  values.resize(values.size() + LATENCY, 0.0);
  for (double v : values) floats.push_back(static_cast<float>(v));
  const std::string wav_file = wav({3, 1, 44100, 32}, float_bytes(values, 32));
  const PluginSettings settings{9, true, -121};
  const std::string expected =
      expected_plugin_output(command_output(wav_file, settings, true), floats.size());
  for (PluginFormat format : FORMATS) {
    auto plugin = load_plugin(format, plugin_prefix(), 44100);
    set_controls(*plugin, settings);
    plugin->activate();
    expect_exact(run_in_blocks(*plugin, floats, {{512}, 0, "512"}), expected, format_name(format));
  }
}

// Controls out of range or between whole numbers are held to the range and
// rounded, and a NaN reads as the default: each gives what its value in
// range gives.
TEST(PluginStreams, ControlsAreRoundedAndHeldToTheirRange) {
  struct Case {
    float distort, click, gate;
    PluginSettings same_as;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {8.75f, 0, -121, {9, false, -121}},  // LADSPA's default point for distort
      {40, 0, -121, {32, false, -121}},   {0, 0, -121, {1, false, -121}},
      {-5, 0, -121, {1, false, -121}},    {nan, 0, -121, {9, false, -121}},
      {9, 0.5f, -121, {9, true, -121}},   {9, -1, -121, {9, false, -121}},
      {9, nan, -121, {9, false, -121}},   {9, 0, -200, {9, false, -121}},
      {9, 0, -120.6f, {9, false, -121}},  {9, 0, -120.4f, {9, false, -120}},
      {9, 0, -40.4f, {9, false, -40}},    {9, 0, 12, {9, false, 0}},
      {9, 0, nan, {9, false, -121}},
  };
  const std::string input = flushed(loud_quiet_loud());
  const std::vector<float> floats = host_floats(input);
  std::map<std::string, std::string> expected;
  for (const Case& c : cases) {
    const std::string key = describe(c.same_as);
    if (!expected.count(key)) expected[key] = expected_for(input, c.same_as);
    for (PluginFormat format : FORMATS) {
      auto plugin = load_plugin(format, plugin_prefix(), 48000);
      plugin->distort = c.distort;
      plugin->click = c.click;
      plugin->gate = c.gate;
      plugin->activate();
      expect_exact(run_in_blocks(*plugin, floats, {{1000}, 0, "1000"}), expected[key],
                   std::string(format_name(format)) + ", controls " + std::to_string(c.distort) +
                       " " + std::to_string(c.click) + " " + std::to_string(c.gate));
    }
  }
}

// Deactivate and activate start a fresh stream: the latency from zero again,
// the opening burst again with the same noise, nothing of the stream before.
TEST(PluginStreams, ActivatingAgainStartsAFreshStream) {
  const PluginSettings settings{12, true, -121};
  const std::string first = noise(10000, 21), second = flushed(noise(9000, 22));
  const std::string expected = expected_for(second, settings);
  for (PluginFormat format : FORMATS) {
    auto plugin = load_plugin(format, plugin_prefix(), 44100);
    set_controls(*plugin, settings);
    plugin->activate();
    run_in_blocks(*plugin, host_floats(first), {{333}, 0, "333"});
    plugin->deactivate();
    plugin->activate();
    expect_exact(run_in_blocks(*plugin, host_floats(second), {{256}, 0, "256"}), expected,
                 format_name(format));
  }
}

struct Stream {
  PluginFormat format;
  PluginSettings settings;
  std::string input;
  std::string expected;
  std::unique_ptr<HostedPlugin> plugin;
  std::vector<float> out;
};

// Four instances, both formats, each on its own source and settings.
std::vector<Stream> four_streams() {
  std::vector<Stream> streams;
  const PluginSettings settings[] = {
      {3, true, -121}, {30, false, -40}, {9, true, -30}, {17, false, -121}};
  for (unsigned i = 0; i < 4; ++i) {
    Stream s{FORMATS[i % 2],
             settings[i],
             flushed(i == 2 ? loud_quiet_loud() : noise(20000 + 977 * i, 40 + i)),
             "",
             nullptr,
             {}};
    s.expected = expected_for(s.input, s.settings);
    s.plugin = load_plugin(s.format, plugin_prefix(), RATES[i]);
    set_controls(*s.plugin, s.settings);
    s.plugin->activate();
    streams.push_back(std::move(s));
  }
  return streams;
}

// Instances share nothing: taking turns block by block, each gives what it
// gives alone.
TEST(PluginInstances, InterleavedEachGiveTheirOwnStream) {
  std::vector<Stream> streams = four_streams();
  for (Stream& s : streams) s.out.assign(s.input.size(), -9.0f);
  std::vector<std::vector<float>> floats;
  for (Stream& s : streams) floats.push_back(host_floats(s.input));
  for (std::size_t at = 0;; at += 100) {
    bool any = false;
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (at >= floats[i].size()) continue;
      const std::size_t n = std::min<std::size_t>(100, floats[i].size() - at);
      streams[i].plugin->run(floats[i].data() + at, streams[i].out.data() + at, n);
      any = true;
    }
    if (!any) break;
  }
  for (Stream& s : streams) expect_exact(s.out, s.expected, format_name(s.format));
}

// ... and on threads of their own at once, many times over.
TEST(PluginInstances, OnThreadsOfTheirOwnAtOnceEachGiveTheirOwnStream) {
  std::vector<Stream> streams = four_streams();
  std::vector<std::thread> threads;
  for (Stream& s : streams) {
    threads.emplace_back([&s] {
      const std::vector<float> floats = host_floats(s.input);
      for (int round = 0; round < 5; ++round) {
        s.plugin->deactivate();
        s.plugin->activate();
        s.out = run_in_blocks(*s.plugin, floats, {{64, 1, 4097, 300}, 0, "mixed"});
        std::size_t inexact = 0;
        if (output_samples(s.out, &inexact) != s.expected || inexact != 0) return;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (Stream& s : streams) expect_exact(s.out, s.expected, format_name(s.format));
}

// Both formats show hosts the same ports in the same order, with the same
// ranges and defaults, and report the same latency.
TEST(PluginPorts, LV2AndLADSPAShowTheSamePorts) {
#ifdef _WIN32
  GTEST_SKIP() << "the LV2 ports' ranges are read through lilv, which is not built for Windows";
#endif
  auto lv2 = load_plugin(PluginFormat::lv2, plugin_prefix(), 48000);
  auto ladspa = load_plugin(PluginFormat::ladspa, plugin_prefix(), 48000);
  ASSERT_EQ(lv2->port_count(), 6u);
  ASSERT_EQ(ladspa->port_count(), 6u);
  const char* const names[] = {"in", "out", "distort", "click", "gate", "latency"};
  for (std::size_t i = 0; i < 6; ++i) {
    const PortInfo a = lv2->port(i), b = ladspa->port(i);
    EXPECT_EQ(a.name, names[i]);
    EXPECT_EQ(b.name, names[i]);
    EXPECT_EQ(a.input, b.input) << names[i];
    EXPECT_EQ(a.audio, b.audio) << names[i];
    EXPECT_EQ(a.integer, b.integer) << names[i];
    EXPECT_EQ(a.toggled, b.toggled) << names[i];
    if (i >= 2 && i <= 4) {
      EXPECT_TRUE(a.has_range && b.has_range && a.has_default && b.has_default) << names[i];
      EXPECT_EQ(a.minimum, b.minimum) << names[i];
      EXPECT_EQ(a.maximum, b.maximum) << names[i];
      EXPECT_EQ(a.fallback, b.fallback) << names[i];
    }
  }
  EXPECT_EQ(lv2->port(2).minimum, 1);
  EXPECT_EQ(lv2->port(2).maximum, 32);
  EXPECT_EQ(lv2->port(2).fallback, 9);
  EXPECT_EQ(lv2->port(3).fallback, 0);
  EXPECT_EQ(lv2->port(4).minimum, -121);
  EXPECT_EQ(lv2->port(4).maximum, 0);
  EXPECT_EQ(lv2->port(4).fallback, -121);
  for (auto* plugin : {lv2.get(), ladspa.get()}) {
    plugin->activate();
    float sample = 0.25f;
    plugin->run(&sample, &sample, 1);
    EXPECT_EQ(plugin->latency, static_cast<float>(LATENCY));
  }
}

}  // namespace
