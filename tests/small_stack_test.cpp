// The whole run in a stack of 24 KiB, on every path this processor has: a
// thread of this program with that stack runs the run sequence with each
// path forced in turn, for raw and WAV sources into new and replaced files.
// Streams.BestPathRunsInA24KiBStack runs the command itself so, on the
// path it picks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/run_engine.h"
#include "core/stages/cpu_path.h"
#include "files.h"
#include "platform.h"
#include "wav_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
constexpr std::size_t STACK_BYTES = 24 * 1024;

// A stereo 16-bit WAV of `frames` frames of noise.
std::string stereo_wav(std::size_t frames) { return wav({1, 2, 11025, 16}, noise(frames * 4, 51)); }

struct Job {
  std::vector<std::string> args;
  int status = -1;
};

void* run_job(void* job_pointer) {
  Job& job = *static_cast<Job*>(job_pointer);
  std::vector<const char*> argv{"vornik"};
  for (const std::string& a : job.args) argv.push_back(a.c_str());
  job.status = run_command(static_cast<int>(argv.size()), argv.data());
  return nullptr;
}
#endif

TEST(SmallStack, EveryPathRunsInA24KiBStack) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: a thread's stack is reserved there in steps of 64 KiB (the "
                  "allocation granularity), so none as small as 24 KiB can be made";
#else
#ifdef VORNIK_STACK_HEAVY
  GTEST_SKIP() << VORNIK_STACK_HEAVY;
#endif
  if (VORNIK_EMULATED) {
    GTEST_SKIP() << "a thread of a chosen stack size is never started under the emulator "
                    "(qemu-i386 spins in pthread_create)";
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (pthread_attr_setstacksize(&attributes, STACK_BYTES) != 0) {
    pthread_attr_destroy(&attributes);
    GTEST_SKIP() << "this system makes no thread with a stack as small as 24 KiB";
  }
  TempDir dir;
  const std::string raw = (dir / "in.raw").string();
  const std::string wav = (dir / "in.wav").string();
  write_file(raw, noise(3 * 4096 + 77, 50));
  write_file(wav, stereo_wav(2 * 4096 + 5));
  const std::string out_raw = (dir / "out.raw").string();
  const std::string out_wav = (dir / "out.wav").string();
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
  } rows[] = {
      {"raw into a new file", {raw, out_raw, "400", "14", "9", "1"}, 0},
      {"raw replacing that file, settings that warn", {raw, out_raw, "1", "-5", "99", "on"}, 0},
      {"a WAV into a new WAV", {wav, out_wav, "400", "14", "9", "1"}, 0},
      {"a WAV replacing that WAV", {wav, out_wav, "400", "14", "9", "0"}, 0},
      {"a missing source", {(dir / "missing.raw").string(), out_raw, "400", "14", "9", "1"}, 255},
      {"the banner", {raw, out_raw, "400"}, 1},
  };
  // The warnings, the banner and the messages go to /dev/null.
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int paths_run = 0;
  for (const CpuPath path : ALL_CPU_PATHS) {
    if (!cpu_can_run(path)) continue;
    ++paths_run;
    run_engine().use_cpu_path(path);
    for (const auto& row : rows) {
      Job job{row.args};
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      pthread_t thread;
      const int started = pthread_create(&thread, &attributes, run_job, &job);
      if (started == 0) pthread_join(thread, nullptr);
      dup2(saved_out, STDOUT_FILENO);
      dup2(saved_err, STDERR_FILENO);
      ASSERT_EQ(started, 0) << "no thread with a 24 KiB stack";
      EXPECT_EQ(job.status, row.status) << cpu_path_name(path) << ", " << row.what;
    }
  }
  run_engine().use_cpu_path(best_cpu_path());
  close(null);
  close(saved_out);
  close(saved_err);
  pthread_attr_destroy(&attributes);
  EXPECT_GE(paths_run, 1);
#endif
}

}  // namespace
