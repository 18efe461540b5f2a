// run() makes no system call and allocates nothing: each plugin runs in a
// child process under a seccomp filter that traps every system call but the
// one write of the report and the exit, while every allocation is counted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "../files.h"
#include "plugin_host.h"
#include "plugin_streams.h"

// Every allocation of the process goes through these while `counting` is
// set: malloc and its kin, which operator new calls too (the plugins carry
// their own C++ runtime, whose operator new calls the C library's malloc).
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
void count() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(std::size_t n) {
  count();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  count();
  return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
  count();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  count();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** p, std::size_t alignment, std::size_t n) {
  count();
  *p = __libc_memalign(alignment, n);
  return *p != nullptr || n == 0 ? 0 : ENOMEM;
}
void free(void* p) {
  if (p != nullptr) count();
  __libc_free(p);
}
}

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t THIS_ARCH = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t THIS_ARCH = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr std::uint32_t THIS_ARCH = AUDIT_ARCH_I386;
#else
#define VORNIK_NO_SECCOMP_ARCH 1
#endif

int report_fd = -1;

// Writes a line to the report with the raw system call, the one allowed.
void report(const char* text) { syscall(SYS_write, report_fd, text, std::strlen(text)); }

// Trapped: names the system call in the report and ends the child.
void on_trapped_call(int, siginfo_t* info, void*) {
  char line[64];
  std::snprintf(line, sizeof line, "system call %d\n", info->si_syscall);
  report(line);
  syscall(SYS_exit, 3);
}

#ifndef VORNIK_NO_SECCOMP_ARCH
// Allows write to the report, exit and the signal return; traps the rest.
bool confine() {
  const unsigned fd = static_cast<unsigned>(report_fd);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, THIS_ARCH, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigreturn, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, fd, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
  };
  sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif

// A short hash of the output's bytes, to compare a confined run with a free one.
std::uint64_t hash_of(const std::vector<float>& out) {
  std::uint64_t h = 1469598103934665603u;
  const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
  for (std::size_t i = 0; i < out.size() * sizeof(float); ++i) h = (h ^ bytes[i]) * 1099511628211u;
  return h;
}

// Runs the plugin's stream as a host would, changing the controls on the
// way, so that run() also starts the stream and takes new settings.
void host_session(HostedPlugin& plugin, const std::vector<float>& in, std::vector<float>& out) {
  const std::size_t sizes[] = {1, 64, 4096, 4097, 2, 3000, 8191, 17};
  std::size_t at = 0, turn = 0;
  plugin.distort = 9;
  plugin.click = 1;
  plugin.gate = -121;
  while (at < in.size()) {
    const std::size_t n = std::min(sizes[turn % std::size(sizes)], in.size() - at);
    if (turn == 5) plugin.distort = 20;
    if (turn == 9) plugin.gate = -40;
    if (turn == 12) plugin.click = 0;
    plugin.run(in.data() + at, out.data() + at, n);
    at += n;
    ++turn;
  }
}

TEST(PluginConfinement, RunMakesNoSystemCallAndAllocatesNothing) {
#ifdef VORNIK_NO_SECCOMP_ARCH
  GTEST_SKIP() << "no seccomp architecture known to this test for this processor";
#else
  const std::vector<float> in = host_floats(noise(60000, 3));
  for (PluginFormat format : {PluginFormat::lv2, PluginFormat::ladspa}) {
    SCOPED_TRACE(format_name(format));
    // The free run, for the output the confined one must give.
    auto plugin = load_plugin(format, plugin_prefix(), 44100);
    plugin->activate();
    std::vector<float> free_out(in.size());
    host_session(*plugin, in, free_out);
    const std::string free_hash = std::to_string(hash_of(free_out));

    plugin->deactivate();
    plugin->activate();
    std::vector<float> out(in.size());  // the output's memory, allocated before
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      report_fd = fds[1];
      struct sigaction action = {};
      action.sa_sigaction = on_trapped_call;
      action.sa_flags = SA_SIGINFO;
      sigaction(SIGSYS, &action, nullptr);
      if (!confine()) {
        report("unconfined\n");
        _exit(2);
      }
      counting = true;
      host_session(*plugin, in, out);
      counting = false;
      char line[96];
      std::snprintf(line, sizeof line, "allocations %ld hash %llu\n", allocations.load(),
                    static_cast<unsigned long long>(hash_of(out)));
      report(line);
      syscall(SYS_exit, 0);
    }
    close(fds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      said.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (said == "unconfined\n") {
      GTEST_SKIP() << "this system refuses a seccomp filter (in a container or an emulator?)";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the confined run ended with status " << status << ": " << said;
    EXPECT_EQ(said, "allocations 0 hash " + free_hash + "\n");
  }
#endif
}

}  // namespace
