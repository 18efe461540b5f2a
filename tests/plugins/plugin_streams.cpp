/*
 * Turns settings and signed 8-bit samples into what a hosted plugin takes, and its float output
 * back into bytes. The expected bytes come from running the command on the same source and
 * shifting its output to the plugin's latency, so a test can compare the two strings directly.
 */
#include "plugin_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "../files.h"
#include "../process.h"

std::string describe(const PluginSettings& s) {
  // A gate of -121 means off, here and in command_output, which then passes no gate option.
  return "distort " + std::to_string(s.distort) + ", click " + (s.click ? "on" : "off") +
         ", gate " + (s.gate > -121 ? std::to_string(s.gate) : std::string("off"));
}

void set_controls(HostedPlugin& plugin, const PluginSettings& s) {
  plugin.distort = static_cast<float>(s.distort);
  plugin.click = s.click ? 1.0f : 0.0f;
  plugin.gate = static_cast<float>(s.gate);
}

std::vector<float> host_floats(const std::string& samples) {
  std::vector<float> floats(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Going through signed char makes byte 0x80 -128 and so -1.0; each of the 256 steps is exact
    // in a float.
    floats[i] = static_cast<float>(static_cast<signed char>(samples[i])) / 128.0f;
  }
  return floats;
}

std::vector<float> run_in_blocks(HostedPlugin& plugin, const std::vector<float>& in,
                                 const Blocks& blocks, bool in_place) {
  // -9 is outside the sample range, so a sample the plugin leaves unwritten is counted as inexact
  // by output_samples.
  std::vector<float> out(in.size(), -9.0f);
  std::mt19937 draw(blocks.seed);
  std::uniform_int_distribution<std::size_t> size_of(1, 5000);
  std::size_t at = 0, turn = 0;
  std::vector<float> buffer;
  while (at < in.size()) {
    // A nonzero seed draws repeatable sizes and ignores the list; with seed 0 the list must not be
    // empty, as it is cycled by remainder.
    std::size_t size =
        blocks.seed != 0 ? size_of(draw) : blocks.sizes[turn++ % blocks.sizes.size()];
    size = std::min(size, in.size() - at);
    if (in_place) {
      // One buffer for both ports, as hosts that run plugins in place do.
      buffer.assign(in.begin() + at, in.begin() + at + size);
      plugin.run(buffer.data(), buffer.data(), size);
      std::copy(buffer.begin(), buffer.end(), out.begin() + at);
    } else {
      plugin.run(in.data() + at, out.data() + at, size);
    }
    at += size;
  }
  return out;
}

std::string output_samples(const std::vector<float>& out, std::size_t* inexact) {
  std::string samples(out.size(), '\0');
  *inexact = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float steps = out[i] * 128.0f;
    // NaN fails the first comparison too, so the cast below only sees whole steps from -128 to
    // 127. A rejected sample stays 0, keeping later positions aligned.
    if (steps != std::floor(steps) || steps < -128.0f || steps > 127.0f) {
      ++*inexact;
      continue;
    }
    samples[i] = static_cast<char>(static_cast<signed char>(steps));
  }
  return samples;
}

std::string expected_plugin_output(const std::string& command_bytes, std::size_t length) {
  const std::size_t burst = 1500, latency = 4096;
  std::string expected = command_bytes.substr(0, burst);
  expected.append(latency - burst, '\0');
  // Command sample 1500 lands at 4096. For a length of 5000 the result ends with command samples
  // 1500 to 2403. Fewer than 1500 command bytes would make substr throw.
  expected += command_bytes.substr(burst);
  expected.resize(length, '\0');
  return expected;
}

std::string command_output(const std::string& source, const PluginSettings& s, bool wav) {
  TempDir dir;
  const auto in = dir / (wav ? "in.wav" : "in.raw");
  const auto out = dir / "out.raw";
  write_file(in, source);
  std::vector<std::string> args = {in.string(), out.string(),
                                   "--distort=" + std::to_string(s.distort),
                                   std::string("--click=") + (s.click ? "on" : "off")};
  if (s.gate > -121) args.push_back("--gate=" + std::to_string(s.gate));
  const Outcome outcome = run_vornik(args);
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  return read_file(out);
}

std::filesystem::path plugin_prefix() { return VORNIK_PLUGIN_PREFIX; }

std::size_t first_difference(const std::string& got, const std::string& want) {
  // If one string is a prefix of the other, the result is the shorter length.
  const auto at = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  return static_cast<std::size_t>(at.first - got.begin());
}
