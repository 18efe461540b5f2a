// Streams through a hosted plugin and what the command gives for them: the
// pieces a host hands over, the host's floats, and the samples expected.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plugin_host.h"

// A plugin's settings as the command takes them; gate -121 is off.
struct PluginSettings {
  int distort = 9;
  bool click = false;
  int gate = -121;
};
std::string describe(const PluginSettings& settings);
void set_controls(HostedPlugin& plugin, const PluginSettings& settings);

// The block sizes a host hands over: `sizes` again and again, or, with
// `seed` non-zero, sizes of 1 to 5000 drawn from it.
struct Blocks {
  std::vector<std::size_t> sizes;
  unsigned seed = 0;
  std::string name;
};

// Signed 8-bit samples s as the floats s / 128 that hosts hand a plugin for
// them.
std::vector<float> host_floats(const std::string& samples);

// Runs `in` through `plugin` in `blocks`, in place when `in_place`.
std::vector<float> run_in_blocks(HostedPlugin& plugin, const std::vector<float>& in,
                                 const Blocks& blocks, bool in_place = false);

// The output as signed 8-bit samples (each float times 128); a float that is
// not a whole number of steps there is counted in *inexact.
std::string output_samples(const std::vector<float>& out, std::size_t* inexact);

// What the plugin gives over `length` samples for a stream whose command
// output is `command_bytes`: its opening segment, silence to the latency,
// then its processed samples.
std::string expected_plugin_output(const std::string& command_bytes, std::size_t length);

// The command's raw output for a raw or WAV `source` (its bytes) with
// `settings`; fails the test when the command fails.
std::string command_output(const std::string& source, const PluginSettings& settings,
                           bool wav = false);

// Where the plugins were installed for the tests.
std::filesystem::path plugin_prefix();

// The index of the first sample where `got` and `want` differ, or their
// common length's end when one is a prefix of the other.
std::size_t first_difference(const std::string& got, const std::string& want);
