// A live source through pipes: each block's output must leave the command
// before it waits for the next block, not after sixteen of them. The test
// writes one block, then waits for that block's output before it writes the
// next; output held back in a buffer makes it wait until its (generous)
// time limit, and it fails.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "process.h"

namespace {

constexpr std::size_t BLOCK = 4096;
constexpr std::size_t BURST = 1500;
constexpr int WAIT_LIMIT_MS = 30000;

// The command with a pipe into its standard input and one out of its
// standard output.
struct PipedCommand {
  pid_t pid;
  int to_command;
  int from_command;
};

PipedCommand start(const std::vector<std::string>& args) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    for (const int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    std::vector<char*> argv{const_cast<char*>(VORNIK_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  return {pid, in[1], out[0]};
}

// Reads until `total` bytes have come, or the time limit passes with none.
bool read_until(int fd, std::string& received, std::size_t total) {
  char chunk[65536];
  while (received.size() < total) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, WAIT_LIMIT_MS) <= 0) return false;
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return false;
    received.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

TEST(LiveStream, EachBlockComesOutBeforeTheNextIsSent) {
  signal(SIGPIPE, SIG_IGN);
  const std::string source = noise(6 * BLOCK + 321, 21);
  for (const char* names : {"-", "/dev/stdin"}) {
    PipedCommand command = start({names, "-", "400", "14", "9", "1"});
    std::string received;
    for (std::size_t block = 0; block < 6; ++block) {
      ASSERT_EQ(write(command.to_command, source.data() + block * BLOCK, BLOCK),
                static_cast<ssize_t>(BLOCK));
      ASSERT_TRUE(read_until(command.from_command, received, BURST + (block + 1) * BLOCK))
          << "block " << block << "'s output did not come while the command waited for more";
    }
    ASSERT_EQ(write(command.to_command, source.data() + 6 * BLOCK, 321), 321);
    close(command.to_command);
    EXPECT_TRUE(read_until(command.from_command, received, source.size() + 2 * BURST));
    close(command.from_command);
    int status = 0;
    waitpid(command.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The same bytes as from a file.
    TempDir dir;
    write_file(dir / "s.raw", source);
    ASSERT_EQ(run_vornik({(dir / "s.raw").string(), (dir / "o.raw").string(), "400", "14", "9",
                          "1"})
                  .status,
              0);
    EXPECT_EQ(received, read_file(dir / "o.raw")) << names;
  }
}

}  // namespace
