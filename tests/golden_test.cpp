// Guards every number of the output: the example speech through the command
// with fixed settings must keep giving the same bytes on every build. The
// sums were taken from this build; the scalar build, every vector path and
// every platform of the cross presets must give them too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "process.h"

namespace {

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

TEST(Golden, ExampleSpeechGivesTheSameBytes) {
  const struct {
    const char* settings[4];
    std::uint64_t sum;
  } cases[] = {
      {{"400", "14", "9", "1"}, 0xd0b965b9ec022777ull},
      {{"100", "1", "1", "0"}, 0x86d82007e0f05e63ull},
      {{"1000", "64", "32", "1"}, 0xbc88de80e4fcf352ull},
  };
  const std::string source = read_file(VORNIK_EXAMPLE);
  ASSERT_EQ(source.size(), 26105u);
  TempDir dir;
  for (const auto& c : cases) {
    const Outcome outcome = run_vornik({VORNIK_EXAMPLE, (dir / "out.raw").string(), c.settings[0],
                                        c.settings[1], c.settings[2], c.settings[3]});
    ASSERT_EQ(outcome.status, 0);
    const std::string out = read_file(dir / "out.raw");
    EXPECT_EQ(out.size(), source.size() + 3000);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(out)));
    EXPECT_EQ(fnv1a(out), c.sum) << "distort " << c.settings[2] << ": 0x" << hex;
  }
}

}  // namespace
