// The command run in this process, as the tests that look at what a run
// leaves in the process itself (its signal actions, its calls) start it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/run.h"

// The run's status with standard error sent to /dev/null, so that its
// warnings stay out of the test's output. POSIX systems only.
inline int quiet_run(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"vornik"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(null, STDERR_FILENO);
  const int status = run_command(static_cast<int>(argv.size()), argv.data());
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(null);
  return status;
}
