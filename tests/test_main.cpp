// The test programs' entry point.
#include <gtest/gtest.h>

#include "command_log.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Plain LF line ends, as on every other platform: the test list that ctest
  // reads at discovery and the failure reports carry no CR.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  testing::InitGoogleTest(&argc, argv);
  show_commands_of_failed_tests();
  return RUN_ALL_TESTS();
}
