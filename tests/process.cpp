/*
 * Runs a program as a child process and gathers its exit status, output, errors and peak memory.
 * The public runners only build an argument list and pass it to run_child. That forks, drains the
 * output pipe to its end, reaps the child, and then reads the errors back from a temporary file.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

Outcome run_child(const std::vector<std::string>& argv, const OutputSink& sink) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  // Standard error is small: a file read after the child ends is enough.
  std::FILE* errors = std::tmpfile();
  if (errors == nullptr) throw std::runtime_error("tmpfile");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(fileno(errors), STDERR_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Set after the fork, so the test's own environment stays unchanged.
    setenv("VORNIK", VORNIK_BIN, 1);
    execv(args[0], args.data());
    // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
    // from the test.
    _exit(127);
  }
  // While the parent held this end open, the read loop below would never see end of file.
  close(pipe_fds[1]);
  Outcome outcome{-1, {}, {}, 0};
  char chunk[65536];
  ssize_t got;
  while ((got = read(pipe_fds[0], chunk, sizeof chunk)) > 0) {
    if (sink) {
      sink(chunk, static_cast<std::size_t>(got));
    } else {
      outcome.output.append(chunk, static_cast<std::size_t>(got));
    }
  }
  close(pipe_fds[0]);
  int status = 0;
  struct rusage usage {};
  // Reaped only after the drain, since a child blocked on a full pipe could not end.
  wait4(pid, &status, 0, &usage);
  // A child killed by SIGKILL (9) gives 137.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.peak_rss_kib = usage.ru_maxrss;
  // The child's writes moved the file offset, which both processes share.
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

std::string shell_word(const std::filesystem::path& path) {
  std::string word = "'";
  // A quote closes the word, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
  for (const char c : path.string()) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}
