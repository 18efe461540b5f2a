// Reads any bytes as a source, as the command does, and checks what must hold
// for every input: the format layer accepts or refuses it without crashing,
// hanging or reading outside a buffer (the sanitizers check every access);
// an accepted WAV gives one sample per whole frame that follows its
// header, the same samples each time; and the whole command, writing a WAV
// destination, gives a header whose sizes are the samples it wrote.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/ends.h"
#include "app/run.h"
#include "app/run_engine.h"
#include "core/engine/engine.h"
#include "core/formats/source_format.h"
#include "core/formats/wav_header.h"

namespace {

constexpr std::size_t SEGMENT_BYTES = 1500;

void expect(bool holds) {
  if (!holds) std::abort();
}

int memory_file(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("vornik-fuzz", MFD_CLOEXEC);
  expect(fd >= 0);
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = write(fd, data + done, size - done);
    expect(put > 0);
    done += static_cast<std::size_t>(put);
  }
  expect(lseek(fd, 0, SEEK_SET) == 0);
  return fd;
}

std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The samples the format layer gives, read in pieces of an odd size so frames
// split between reads; "refused" when it refuses the source.
std::string layer_samples(int fd, std::size_t size, bool& is_wav) {
  Engine& engine = run_engine();
  engine.start_run(descriptor_ends());
  expect(lseek(fd, 0, SEEK_SET) == 0);
  source_fd = fd;
  const SourceFormat format = engine.source.read_source_format();
  expect(!format.read_failed);
  is_wav = format.signature.container == Container::wav;
  if (format.signature.container == Container::refused || format.wav_fault != nullptr) {
    return "refused";
  }
  // What the samples will be, told before any is read.
  const std::uint64_t promised = engine.source.samples_in_source(size);
  std::string out;
  std::uint8_t piece[333];
  while (const std::size_t got = engine.source.read_samples(piece, sizeof piece)) {
    out.append(reinterpret_cast<const char*>(piece), got);
  }
  expect(!engine.io.io_failed());
  if (is_wav) {
    expect(out.size() == promised);
  } else {
    expect(out.size() == size && promised == size);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memory_file(data, size);
  bool is_wav = false;
  const std::string samples = layer_samples(fd, size, is_wav);
  expect(layer_samples(fd, size, is_wav) == samples);
  if (samples == "refused" || !is_wav) {
    close(fd);
    return 0;
  }

  // The whole command into a WAV destination.
  expect(lseek(fd, 0, SEEK_SET) == 0);
  const std::string source = fd_path(fd);
  const std::string dest = "/tmp/vornik-fuzz-" + std::to_string(getpid()) + ".wav";
  const char* argv[] = {"vornik", source.c_str(), dest.c_str(), "400", "14", "9", "1", nullptr};
  unlink(dest.c_str());
  expect(run_command(7, argv) == 0);
  const int out = open(dest.c_str(), O_RDONLY | O_CLOEXEC);
  expect(out >= 0);
  std::uint8_t header[WAV_HEADER_BYTES];
  expect(pread(out, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header));
  const std::uint32_t written = le32(header + 40);
  expect(written == samples.size() + 2 * SEGMENT_BYTES);
  expect(le32(header + 4) == 36 + written + written % 2);
  const off_t length = lseek(out, 0, SEEK_END);
  expect(length == static_cast<off_t>(WAV_HEADER_BYTES + written + written % 2));
  close(out);
  unlink(dest.c_str());
  close(fd);
  return 0;
}
