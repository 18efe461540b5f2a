// VORNIK_CPU_PATH forces the code path of the whole command: each path it
// names is the one that runs and gives the same bytes as the path chosen by
// itself; a name that is no path, or a path the processor lacks, is refused
// before any file is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "app/cpu_path_setting.h"
#include "app/run_engine.h"
#include "core/stages/cpu_path.h"
#include "environment.h"
#include "process.h"
#include "same_bytes.h"

namespace fs = std::filesystem;

void PrintTo(CpuPath path, std::ostream* out) { *out << cpu_path_name(path); }

namespace {

// Some other path than `path`, to start from, so that taking the setting
// has to change it.
CpuPath other_than(CpuPath path) {
  return path == CpuPath::scalar ? best_cpu_path() : CpuPath::scalar;
}

TEST(CpuPathSetting, EachNamedPathIsTheOneThatRuns) {
  for (const CpuPath path : ALL_CPU_PATHS) {
    if (!cpu_can_run(path)) continue;
    run_engine().use_cpu_path(other_than(path));
    const ScopedVariable forced(CPU_PATH_VARIABLE, cpu_path_name(path));
    EXPECT_TRUE(take_cpu_path_setting()) << cpu_path_name(path);
    EXPECT_EQ(run_engine().cpu_path(), path);
  }
  run_engine().use_cpu_path(best_cpu_path());
}

TEST(CpuPathSetting, UnsetOrEmptyLeavesThePathAsItIs) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    run_engine().use_cpu_path(CpuPath::scalar);
    std::optional<ScopedVariable> set;
    if (value != nullptr) set.emplace(CPU_PATH_VARIABLE, value);
    EXPECT_TRUE(take_cpu_path_setting());
    EXPECT_EQ(run_engine().cpu_path(), CpuPath::scalar) << (value ? "empty" : "unset");
  }
  run_engine().use_cpu_path(best_cpu_path());
}

// The whole command on each path: a source of full blocks and a short final
// piece, in the bytes of the run that chose its path by itself (which the
// golden checksums pin).
class ForcedPath : public ::testing::TestWithParam<CpuPath> {};

TEST_P(ForcedPath, GivesTheBytesOfTheChosenPath) {
  const CpuPath path = GetParam();
  if (!cpu_can_run(path)) {
    GTEST_SKIP() << "this build or processor cannot run " << cpu_path_name(path);
  }
  TempDir dir;
  write_file(dir / "s.raw", noise(3 * 4096 + 777, 26));
  for (const std::string& file : {(dir / "s.raw").string(), std::string(VORNIK_EXAMPLE)}) {
    const Outcome chosen = run_vornik({file, (dir / "chosen.raw").string(), "400", "14", "9", "1"});
    ASSERT_EQ(chosen.status, 0) << chosen.errors;
    const ScopedVariable forced(CPU_PATH_VARIABLE, cpu_path_name(path));
    const Outcome run = run_vornik({file, (dir / "forced.raw").string(), "400", "14", "9", "1"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_SAME_BYTES(read_file(dir / "forced.raw"), read_file(dir / "chosen.raw")) << file;
  }
}

// --version names the path a run takes, the forced one too.
TEST_P(ForcedPath, IsNamedByVersion) {
  const CpuPath path = GetParam();
  if (!cpu_can_run(path)) {
    GTEST_SKIP() << "this build or processor cannot run " << cpu_path_name(path);
  }
  const ScopedVariable forced(CPU_PATH_VARIABLE, cpu_path_name(path));
  const Outcome o = run_vornik({"--version"});
  EXPECT_EQ(o.status, 0) << o.errors;
  EXPECT_NE(o.output.find(std::string("\ncode path: ") + cpu_path_name(path) + "\n"),
            std::string::npos)
      << o.output;
}

INSTANTIATE_TEST_SUITE_P(EveryPath, ForcedPath, ::testing::ValuesIn(ALL_CPU_PATHS),
                         [](const auto& info) { return std::string(cpu_path_name(info.param)); });

// A refused setting runs nothing: status 255, one line naming the variable,
// nothing on standard output and the old destination as it was.
TEST(CpuPathSetting, ANameThatIsNoPathOrAPathTheProcessorLacksIsRefused) {
  std::string lacking;
  for (const CpuPath path : ALL_CPU_PATHS) {
    if (!cpu_can_run(path)) lacking = cpu_path_name(path);
  }
  const struct {
    std::string value;
    const char* says;
  } cases[] = {
      {"fast", "names no code path"},
      {"AVX2", "names no code path"},
      {"sse2 ", "names no code path"},
      {lacking, "which this processor or build cannot run"},
  };
  TempDir dir;
  write_file(dir / "s.raw", noise(5000, 3));
  for (const auto& c : cases) {
    if (c.value.empty()) continue;  // every path runs here: none to refuse
    write_file(dir / "o.raw", "old");
    const ScopedVariable forced(CPU_PATH_VARIABLE, c.value);
    const Outcome run =
        run_vornik({(dir / "s.raw").string(), (dir / "o.raw").string(), "400", "14", "9", "1"});
    EXPECT_EQ(run.status, 255) << c.value;
    EXPECT_EQ(run.output, "") << c.value;
    EXPECT_EQ(run.errors.rfind("vornik: VORNIK_CPU_PATH=\"" + c.value + "\"", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    EXPECT_EQ(read_file(dir / "o.raw"), "old") << c.value;
  }
}

}  // namespace
