// The run sequence called again in the same process, as a fuzzer or a host
// program calls it, must give exactly what a fresh process gives: nothing
// of one run (the noise generator, the bytes left in xfer_buf) may reach the
// next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "process.h"

namespace {

// In process, through run_command.
std::string run_here(const std::string& source, const std::string& dest,
                     const std::vector<std::string>& settings) {
  std::vector<const char*> argv{"vornik", source.c_str(), dest.c_str()};
  for (const std::string& s : settings) argv.push_back(s.c_str());
  EXPECT_EQ(run_command(static_cast<int>(argv.size()), argv.data()), 0);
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
    EXPECT_EQ(run_here(first_source, dest, settings), fresh[0]) << "click " << click;
    EXPECT_EQ(run_here(second_source, dest, settings), fresh[1]) << "click " << click;
    EXPECT_EQ(run_here(first_source, dest, settings), fresh[0]) << "click " << click;
  }
}

}  // namespace
