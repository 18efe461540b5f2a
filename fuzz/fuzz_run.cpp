// Drives the whole command over any source and any settings, on in-memory
// files, and checks what must hold for every input: the run succeeds, the
// destination is the source plus two 1500-byte segments, no processed sample
// is -128, and a second run gives the same bytes. The sanitizers check every
// access.
//
// Input: four NUL-terminated settings (cutoff, resonance, distort, click),
// then the source bytes. A setting that is an option word (options.h) makes
// the line the strict form: it either runs, with the same checks, or is
// refused with status 1 and nothing written. Missing settings are empty strings. A source that
// starts with a container's signature is fuzz_wav_reader's; here it is
// passed over, so every run is of raw samples.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/options.h"
#include "app/run.h"
#include "core/formats/containers.h"

namespace {

constexpr std::size_t SEGMENT_BYTES = 1500;

void expect(bool holds) {
  if (!holds) std::abort();
}

int memory_file(const std::string& bytes) {
  const int fd = memfd_create("vornik-fuzz", MFD_CLOEXEC);
  expect(fd >= 0);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    expect(put > 0);
    done += static_cast<std::size_t>(put);
  }
  // The command takes /proc/self/fd/N as the descriptor as it stands, so
  // it reads from where the descriptor is: the start.
  expect(lseek(fd, 0, SEEK_SET) == 0);
  return fd;
}

std::string contents(int fd) {
  std::string bytes;
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, chunk, sizeof chunk, at);
    expect(got >= 0);
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
    at += got;
  }
}

std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Runs the command from a source file holding `source` and returns the
// destination's bytes; `status` is its exit status.
std::string run_once(const std::string& source, const std::string settings[4], int& status) {
  const int source_file = memory_file(source);
  const int dest_file = memory_file("");
  const std::string source_path = fd_path(source_file);
  const std::string dest_path = fd_path(dest_file);
  const char* argv[] = {"vornik",           source_path.c_str(), dest_path.c_str(),
                        settings[0].c_str(), settings[1].c_str(), settings[2].c_str(),
                        settings[3].c_str(), nullptr};
  status = run_command(7, argv);
  std::string out = contents(dest_file);
  close(source_file);
  close(dest_file);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string settings[4];
  std::size_t at = 0;
  for (std::string& setting : settings) {
    const std::size_t end = input.find('\0', at);
    if (end == std::string::npos) {
      setting = input.substr(at);
      at = input.size();
      break;
    }
    setting = input.substr(at, end - at);
    at = end + 1;
  }
  const std::string source = input.substr(at);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.data());
  if (signature_of(bytes, source.size()).container != Container::raw) {
    return 0;
  }

  bool strict = false;
  for (const std::string& setting : settings) strict = strict || is_option_word(setting.c_str());
  int status = 0;
  const std::string out = run_once(source, settings, status);
  // An option among the settings makes the line strict: refused (1) with
  // nothing written, the help or the version (0, nothing written), or a run
  // with those options, which is held to what every run must give.
  if (strict && (status == 1 || out.empty())) {
    expect(out.empty() && (status == 0 || status == 1));
    return 0;
  }
  expect(status == 0);
  expect(out.size() == source.size() + 2 * SEGMENT_BYTES);
  expect(out.find('\x80', SEGMENT_BYTES) >= SEGMENT_BYTES + source.size());
  int again = 0;
  expect(run_once(source, settings, again) == out && again == 0);
  return 0;
}
