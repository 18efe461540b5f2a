// The helpers that start children for the tests: one that does not end is
// stopped and the call fails, rather than the test waiting for ctest to
// end it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform.h"
#include "process.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(ChildProcess, OneThatRunsOnIsStoppedAndTheCallFails) {
#ifdef _WIN32
  // The command waiting on a named pipe that nothing is ever written to.
  const std::string pipe = "\\\\.\\pipe\\vornik-runs-on-" + std::to_string(GetCurrentProcessId());
  const HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  try {
    run_vornik({pipe, "NUL", "400", "14", "9", "1"}, [](const char*, std::size_t) { return true; },
               1);
    ADD_FAILURE() << "came back as if it had ended";
  } catch (const std::runtime_error& stopped) {
    EXPECT_NE(std::string(stopped.what()).find("still running after 1 s; stopped"),
              std::string::npos)
        << stopped.what();
  }
  CloseHandle(server);
  return;
#endif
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
