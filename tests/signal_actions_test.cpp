// The caller's signal actions after a run in its own process, as a host
// program or a fuzzer calls the run: whatever the run set while its new file
// existed, or while it wrote a warning, is the caller's again when it
// returns, and a second run saves and puts back the actions the caller has
// then, not those of the first.
#include <gtest/gtest.h>

#ifdef _WIN32
TEST(SignalActions, TheCallersAreBackAfterEachRun) {
  GTEST_SKIP() << "not on Windows: no POSIX signal actions to keep";
}
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/run.h"
#include "process.h"
#include "quiet_run.h"

namespace {

// The usual stops, and some of the other signals that end a process.
constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGQUIT, SIGUSR1, SIGALRM};

void first_handler(int) {}
void second_handler(int) {}

// Sets every one of SIGNALS to `handler`, but SIGHUP, which is ignored.
void set_actions(void (*handler)(int)) {
  for (const int s : SIGNALS) {
    struct sigaction action {};
    action.sa_handler = s == SIGHUP ? SIG_IGN : handler;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
  }
}

void expect_actions(void (*handler)(int), const std::string& after) {
  for (const int s : SIGNALS) {
    struct sigaction now {};
    sigaction(s, nullptr, &now);
    EXPECT_TRUE(now.sa_handler == (s == SIGHUP ? SIG_IGN : handler))
        << "signal " << s << " is not the caller's after " << after;
  }
}

TEST(SignalActions, TheCallersAreBackAfterEachRun) {
  TempDir dir;
  const std::string source = (dir / "in.raw").string();
  const std::string dest = (dir / "out.raw").string();
  write_file(source, noise(3 * 4096 + 5, 31));
  struct sigaction before[std::size(SIGNALS)];
  for (std::size_t i = 0; i < std::size(SIGNALS); ++i) sigaction(SIGNALS[i], nullptr, &before[i]);
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    bool fresh;  // no destination before each run
  } rows[] = {
      {"a new file, a warning", {source, dest, "400", "14", "99", "1"}, 0, true},
      {"a file replaced, a warning", {source, dest, "400", "14", "99", "1"}, 0, false},
      {"a file replaced", {source, dest, "400", "14", "9", "1"}, 0, false},
      {"a read that fails with the new file there", {"/proc/self/mem", dest, "400", "14", "9", "1"},
       255, false},
  };
  for (const auto& row : rows) {
    for (void (*handler)(int) : {first_handler, second_handler}) {
      if (row.fresh) unlink(dest.c_str());
      set_actions(handler);
      EXPECT_EQ(quiet_run(row.args), row.status) << row.what;
      expect_actions(handler, row.what);
    }
  }
  for (std::size_t i = 0; i < std::size(SIGNALS); ++i) sigaction(SIGNALS[i], &before[i], nullptr);
}

}  // namespace
#endif
