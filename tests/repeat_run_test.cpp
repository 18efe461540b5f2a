// The run sequence called again in the same process, as a fuzzer or a host
// program calls it, must give exactly what a fresh process gives: nothing
// of one run (the noise generator, the bytes left in xfer_buf) may reach the
// next.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform.h"
#include "process.h"
#include "same_bytes.h"

namespace fs = std::filesystem;

namespace {

// In process, through run_command: its exit status.
int status_here(const std::string& source, const std::string& dest,
                const std::vector<std::string>& settings = {"400", "14", "9", "1"}) {
  std::vector<const char*> argv{"vornik", source.c_str(), dest.c_str()};
  for (const std::string& s : settings) argv.push_back(s.c_str());
  return run_command(static_cast<int>(argv.size()), argv.data());
}

std::string run_here(const std::string& source, const std::string& dest,
                     const std::vector<std::string>& settings) {
  EXPECT_EQ(status_here(source, dest, settings), 0);
  return read_file(dest);
}

TEST(RepeatRun, EveryRunInOneProcessGivesWhatAFreshProcessGives) {
  TempDir dir;
  // A final piece shorter than the segment: with click off, what the last
  // pass leaves in xfer_buf shows in the closing segment of the next run too.
  const std::string first_source = (dir / "first.raw").string();
  const std::string second_source = (dir / "second.raw").string();
  write_file(first_source, noise(2 * 4096 + 700, 1));
  write_file(second_source, noise(4096 + 300, 2));
  for (const std::string click : {"1", "0"}) {
    const std::vector<std::string> settings{"400", "14", "9", click};
    std::vector<std::string> fresh;
    for (const std::string& source : {first_source, second_source}) {
      std::vector<std::string> args{source, (dir / "fresh.raw").string()};
      args.insert(args.end(), settings.begin(), settings.end());
      ASSERT_EQ(run_vornik(args).status, 0);
      fresh.push_back(read_file(dir / "fresh.raw"));
    }
    const std::string dest = (dir / "here.raw").string();
    // first, second, first again: each as a fresh process gives it.
    EXPECT_SAME_BYTES(run_here(first_source, dest, settings), fresh[0]) << "click " << click;
    EXPECT_SAME_BYTES(run_here(second_source, dest, settings), fresh[1]) << "click " << click;
    EXPECT_SAME_BYTES(run_here(first_source, dest, settings), fresh[0]) << "click " << click;
  }
}

// A WAV's header, its sizes and the pad byte after an odd count of samples
// among them, is the same on every run in one process as in a fresh one.
TEST(RepeatRun, EveryWavRunInOneProcessWritesTheSameHeader) {
  TempDir dir;
  const std::vector<std::string> settings{"400", "14", "9", "1"};
  for (const std::size_t length : {std::size_t{3 * 4096 + 301}, std::size_t{3 * 4096 + 300}}) {
    const std::string source = (dir / "s.raw").string();
    write_file(source, noise(length, 5));
    ASSERT_EQ(run_vornik({source, (dir / "fresh.wav").string(), "400", "14", "9", "1"}).status, 0);
    const std::string fresh = read_file(dir / "fresh.wav");
    const std::string dest = (dir / "here.wav").string();
    for (const char* which : {"first", "second", "third"}) {
      fs::remove(dest);
      EXPECT_SAME_BYTES(run_here(source, dest, settings), fresh)
          << which << " run in process, a source of " << length << " bytes";
    }
  }
}

// A run that failed part way (a write or a read that failed) leaves nothing
// of it to the next run in the same process.
TEST(RepeatRun, RunAfterAFailedRunGivesWhatAFreshProcessGives) {
  SKIP_ON_WINDOWS("no /dev/full or /proc/self/mem to fail a run part way");
  TempDir dir;
  const std::string source = (dir / "s.raw").string();
  write_file(source, noise(3 * 4096 + 100, 4));
  ASSERT_EQ(run_vornik({source, (dir / "fresh.raw").string(), "400", "14", "9", "1"}).status, 0);
  const std::string fresh = read_file(dir / "fresh.raw");
  const std::string dest = (dir / "here.raw").string();
  for (const auto& [failing_source, failing_dest] :
       {std::pair<std::string, std::string>{source, "/dev/full"}, {"/proc/self/mem", dest}}) {
    EXPECT_EQ(status_here(failing_source, failing_dest), 255) << failing_source << failing_dest;
    EXPECT_EQ(status_here(source, dest), 0) << "after " << failing_source << " " << failing_dest;
    EXPECT_SAME_BYTES(read_file(dest), fresh) << "after " << failing_source << " " << failing_dest;
  }
}

#ifndef _WIN32
// The descriptors open in this process, below a bound far above any used.
std::vector<int> open_descriptors() {
  std::vector<int> open;
  for (int fd = 0; fd < 1024; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) open.push_back(fd);
  }
  return open;
}

// However a run ends, it leaves no descriptor of its own open: among them
// the old file a replacement keeps open until the new one takes its place.
TEST(RepeatRun, EveryRunClosesWhatItOpened) {
  TempDir dir;
  const std::string source = (dir / "s.raw").string();
  write_file(source, noise(2 * 4096 + 100, 4));
  write_file(dir / "linked.raw", "old");
  fs::create_hard_link(dir / "linked.raw", dir / "other-link.raw");
  fs::create_directory(dir / "folder");
  const auto in = [&](const char* name) { return (dir / name).string(); };
  // Passed open for reading only: no destination.
  write_file(dir / "read-only.raw", "old");
  const int read_only = open((dir / "read-only.raw").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  const struct {
    const char* what;
    std::string source;
    std::string dest;
    int status;
  } rows[] = {
      {"a clean run into a new file", source, in("o.raw"), 0},
      {"a clean run replacing that file", source, in("o.raw"), 0},
      {"a clean run replacing it again", source, in("o.raw"), 0},
      {"a clean run in place", source, in("linked.raw"), 0},
      {"a missing source", in("missing.raw"), in("o.raw"), 255},
      {"a folder as source", in("folder"), in("o.raw"), 255},
      {"a destination in a missing folder", source, in("nowhere/o.raw"), 255},
      {"a folder as destination", source, in("folder"), 255},
      {"the source as destination", source, source, 255},
      {"the source by another link", in("linked.raw"), in("other-link.raw"), 255},
      {"a write that fails", source, "/dev/full", 255},
      {"a read that fails", "/proc/self/mem", in("o.raw"), 255},
      {"a descriptor not passed", source, "/dev/fd/1000", 255},
      {"a descriptor open the wrong way", source, "/dev/fd/" + std::to_string(read_only), 255},
  };
  for (const auto& row : rows) {
    const std::vector<int> before = open_descriptors();
    EXPECT_EQ(status_here(row.source, row.dest), row.status) << row.what;
    EXPECT_EQ(open_descriptors(), before) << row.what;
  }
  close(read_only);
}
#endif

}  // namespace
