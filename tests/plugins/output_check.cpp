// Checks a host's output against the command's samples, for the real-host
// test:
//   vornik_plugin_output_check HOST.f32 COMMAND.raw OFFSET LEAST WHAT
// HOST.f32 is what the host wrote, as raw 32-bit floats; COMMAND.raw the
// command's raw output for the same samples. The plugin's stream is the
// command's opening segment, silence up to the 4096-sample latency, then
// its processed samples; host sample i must be that stream's sample
// OFFSET + i times 1/128 exactly (OFFSET 4096 for a host that drops the
// latency), and the host must have written at least LEAST samples.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s HOST.f32 COMMAND.raw OFFSET LEAST WHAT\n", argv[0]);
    return 2;
  }
  const std::string host = contents(argv[1]), command = contents(argv[2]);
  const std::size_t offset = std::strtoul(argv[3], nullptr, 10);
  const std::size_t least = std::strtoul(argv[4], nullptr, 10);
  const char* what = argv[5];
  std::string stream = command.substr(0, 1500) + std::string(4096 - 1500, '\0');
  if (command.size() > 1500) stream += command.substr(1500);
  const std::size_t count = host.size() / 4;
  if (count < least || offset + count > stream.size()) {
    std::fprintf(stderr, "FAIL %s: %zu samples, not %zu to %zu\n", what, count, least,
                 stream.size() - offset);
    return 1;
  }
  for (std::size_t i = 0; i < count; ++i) {
    float x;
    std::memcpy(&x, host.data() + 4 * i, 4);
    const float want = static_cast<float>(static_cast<signed char>(stream[offset + i])) / 128.0f;
    if (x != want) {
      std::fprintf(stderr, "FAIL %s: sample %zu is %.9g (%.9g steps), not %.9g\n", what, i, x,
                   x * 128.0f, want);
      return 1;
    }
  }
  std::printf("%s: %zu samples exact\n", what, count);
  return 0;
}
