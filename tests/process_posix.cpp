#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "command_log.h"
#include "process.h"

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
// runs under qemu-user as a 32-bit x86 process hangs in fork. The child
// leads a process group of its own, so that stopping it stops whatever it
// started too (a shell line's commands). Destroys the file actions; 0 when
// started, else the error number.
int spawn(std::vector<std::string> argv, posix_spawn_file_actions_t& actions, pid_t& pid) {
  std::vector<std::string> env = child_environment();
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int failed = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes,
                                 pointers(argv).data(), pointers(env).data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, for poll: 0 once it has passed.
int ms_until(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reaps the child if it ends by `deadline`; false if it is still running.
bool reap_by(pid_t pid, Clock::time_point deadline, int& status, struct rusage& usage) {
  auto nap = std::chrono::microseconds(100);
  for (;;) {
    const pid_t reaped = wait4(pid, &status, WNOHANG, &usage);
    if (reaped == pid || (reaped < 0 && errno != EINTR)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(nap);
    nap = std::min(nap * 2, std::chrono::microseconds(20000));
  }
}

// How long a child killed with SIGKILL may take to end; one stuck in the
// kernel beyond that is left behind rather than holding the test.
constexpr int KILLED_CHILD_LIMIT_S = 10;

// Stops the child and everything it started (its process group outlives
// it while any of them runs), and reaps the child unless that is done.
void stop(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);  // a child that left the group it was started in
  int status = 0;
  struct rusage usage {};
  reap_by(pid, Clock::now() + std::chrono::seconds(KILLED_CHILD_LIMIT_S), status, usage);
}

// Reaps the child if it ends by `deadline`; else stops it and returns false.
bool reap_or_stop(pid_t pid, Clock::time_point deadline, int& status, struct rusage& usage) {
  if (reap_by(pid, deadline, status, usage)) return true;
  stop(pid);
  return false;
}

Clock::time_point piped_deadline() {
  return Clock::now() + std::chrono::seconds(CHILD_TIME_LIMIT_S);
}

std::string overran(const std::vector<std::string>& argv, int limit_s) {
  std::string words;
  for (const std::string& word : argv) words += (words.empty() ? "" : " ") + word;
  return words + ": still running after " + std::to_string(limit_s) + " s; stopped";
}

int exit_status(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> command_line(const std::vector<std::string>& args) {
  std::vector<std::string> argv{VORNIK_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

Outcome run_child(std::vector<std::string> argv, const OutputSink& sink, int limit_s) {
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
  pid_t pid = 0;
  const int failed = spawn(argv, actions, pid);
  close(pipe_fds[1]);
  if (failed != 0) {
    close(pipe_fds[0]);
    std::fclose(errors);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limit_s);
  Outcome outcome{-1, {}, {}, 0};
  char chunk[65536];
  bool in_time = true;
  for (;;) {
    pollfd ready{pipe_fds[0], POLLIN, 0};
    const int polled = poll(&ready, 1, ms_until(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) in_time = false;
    if (polled <= 0) break;
    const ssize_t got = read(pipe_fds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    if (sink) {
      if (!sink(chunk, static_cast<std::size_t>(got))) break;
    } else {
      outcome.output.append(chunk, static_cast<std::size_t>(got));
    }
  }
  close(pipe_fds[0]);
  int status = 0;
  struct rusage usage {};
  // Output still open at the deadline is a run that has not ended, even when
  // the child has and something it started holds the pipe.
  if (!in_time || !reap_by(pid, deadline, status, usage)) {
    stop(pid);
    std::fclose(errors);
    throw std::runtime_error(overran(argv, limit_s));
  }
  outcome.status = exit_status(status);
#ifdef __APPLE__
  outcome.peak_rss_kib = usage.ru_maxrss / 1024;  // in bytes there, kilobytes elsewhere
#else
  outcome.peak_rss_kib = usage.ru_maxrss;
#endif
  std::rewind(errors);
  for (int c; (c = std::fgetc(errors)) != EOF;) outcome.errors += static_cast<char>(c);
  std::fclose(errors);
  std::string words;
  for (const std::string& word : argv) words += (words.empty() ? "" : " ") + word;
  note_command(words, outcome.status, outcome.errors);
  return outcome;
}

}  // namespace

Outcome run_vornik(const std::vector<std::string>& args) { return run_vornik(args, nullptr); }

Outcome run_vornik(const std::vector<std::string>& args, const OutputSink& sink, int limit_s) {
  return run_child(command_line(args), sink, limit_s);
}

Outcome run_shell(const std::string& line, int limit_s) {
  return run_child({"/bin/sh", "-c", line}, nullptr, limit_s);
}

PipedCommand::PipedCommand(const std::vector<std::string>& args) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  for (const int fd : {in[0], in[1], out[0], out[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  pid_t pid = 0;
  const int failed = spawn(command_line(args), actions, pid);
  close(in[0]);
  close(out[1]);
  if (failed != 0) {
    close(in[1]);
    close(out[0]);
    throw std::runtime_error(std::string("cannot start " VORNIK_BIN ": ") + std::strerror(failed));
  }
  // A command that ends early must fail the write, not stop the test.
  signal(SIGPIPE, SIG_IGN);
  process_ = pid;
  input_ = in[1];
  output_ = out[0];
}

PipedCommand::~PipedCommand() {
  end_input();
  if (output_ >= 0) close(static_cast<int>(output_));
  if (process_ >= 0) {
    int status = 0;
    struct rusage usage {};
    reap_or_stop(static_cast<pid_t>(process_), piped_deadline(), status, usage);
  }
}

bool PipedCommand::send(const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put =
        write(static_cast<int>(input_), bytes.data() + done, bytes.size() - done);
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

void PipedCommand::end_input() {
  if (input_ >= 0) close(static_cast<int>(input_));
  input_ = -1;
}

bool PipedCommand::wait_until_taken(int limit_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  auto nap = std::chrono::microseconds(100);
  for (;;) {
    int queued = 0;
    if (ioctl(static_cast<int>(input_), FIONREAD, &queued) != 0) return false;
    if (queued == 0) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(nap);
    nap = std::min(nap * 2, std::chrono::microseconds(20000));
  }
}

bool PipedCommand::receive_until(std::size_t total, int limit_ms) {
  char chunk[65536];
  while (received_.size() < total) {
    pollfd ready{static_cast<int>(output_), POLLIN, 0};
    if (poll(&ready, 1, limit_ms) <= 0) return false;
    const ssize_t got = read(static_cast<int>(output_), chunk, sizeof chunk);
    if (got <= 0) return false;
    received_.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

int wait_child(int pid, int limit_s) {
  int status = 0;
  struct rusage usage {};
  if (!reap_or_stop(pid, Clock::now() + std::chrono::seconds(limit_s), status, usage)) return -1;
  return exit_status(status);
}

int PipedCommand::wait() {
  const auto pid = static_cast<pid_t>(process_);
  process_ = -1;
  int status = 0;
  struct rusage usage {};
  if (!reap_or_stop(pid, piped_deadline(), status, usage)) {
    throw std::runtime_error(overran({VORNIK_BIN, "(piped)"}, CHILD_TIME_LIMIT_S));
  }
  return exit_status(status);
}

std::string reason_words(int posix_error, unsigned long) { return std::strerror(posix_error); }
