#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

extern char** environ;

const char* const standard_output_name = "/dev/stdout";

namespace {

// The test's environment with VORNIK naming the command, for shell lines.
std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "VORNIK=", 7) != 0) env.emplace_back(*e);
  }
  env.push_back(std::string("VORNIK=") + VORNIK_BIN);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Started with posix_spawn rather than fork and exec: a test program that
// runs under qemu-user as a 32-bit x86 process hangs in fork.
Outcome run_child(std::vector<std::string> argv, const OutputSink& sink) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  // Standard error is small: a file read after the child ends is enough.
  std::FILE* errors = std::tmpfile();
  if (errors == nullptr) throw std::runtime_error("tmpfile");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(errors), STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> env = child_environment();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr,
                                 pointers(argv).data(), pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (failed != 0) {
    close(pipe_fds[0]);
    std::fclose(errors);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
  }
  Outcome outcome{-1, {}, {}, 0};
  char chunk[65536];
  ssize_t got;
  while ((got = read(pipe_fds[0], chunk, sizeof chunk)) > 0) {
    if (sink) {
      if (!sink(chunk, static_cast<std::size_t>(got))) break;
    } else {
      outcome.output.append(chunk, static_cast<std::size_t>(got));
    }
  }
  close(pipe_fds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.peak_rss_kib = usage.ru_maxrss;
  std::rewind(errors);
  for (int c; (c = std::fgetc(errors)) != EOF;) outcome.errors += static_cast<char>(c);
  std::fclose(errors);
  return outcome;
}

}  // namespace

Outcome run_vornik(const std::vector<std::string>& args) { return run_vornik(args, nullptr); }

Outcome run_vornik(const std::vector<std::string>& args, const OutputSink& sink) {
  std::vector<std::string> argv{VORNIK_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_child(argv, sink);
}

Outcome run_shell(const std::string& line) {
  return run_child({"/bin/sh", "-c", line}, nullptr);
}
