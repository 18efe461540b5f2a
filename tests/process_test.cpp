// The helpers that start children for the tests: one that does not end is
// stopped and the call fails, rather than the test waiting for ctest to
// end it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform.h"
#include "process.h"

namespace {

TEST(ChildProcess, OneThatRunsOnIsStoppedAndTheCallFails) {
  SKIP_ON_WINDOWS("no POSIX shell to start a child that runs on");
  // In both, a command the shell started holds the output pipe open, so
  // the output does not end; in the second the shell itself ends at once.
  for (const char* line : {"sleep 600 & wait", "sleep 600 &"}) {
    try {
      run_shell(line, 1);
      ADD_FAILURE() << line << ": came back as if it had ended";
    } catch (const std::runtime_error& stopped) {
      EXPECT_NE(std::string(stopped.what()).find("still running after 1 s; stopped"),
                std::string::npos)
          << line << ": " << stopped.what();
    }
  }
}

}  // namespace
