// Runs a program as it runs on a file system that makes no unnamed files
// (FAT, many network and FUSE mounts): every open with O_TMPFILE fails with
// EOPNOTSUPP, as there, and every other call is the system's own. A seccomp
// filter does it, so the program and its children run natively and at full
// speed. Linux only.
//
//   without_unnamed_files PROGRAM [ARGUMENT...]
//
// Exits 125 when the filter cannot be set, else as PROGRAM does (127 when it
// cannot be started).
#include <errno.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// The low 32 bits of a call's argument `n`, where the flags of an open lie.
constexpr unsigned argument_low_word(unsigned n) {
  const unsigned at = static_cast<unsigned>(offsetof(seccomp_data, args)) + 8 * n;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return at + 4;
#else
  return at;
#endif
}

// O_TMPFILE is its own bit with O_DIRECTORY: the bit alone marks it.
constexpr unsigned TMPFILE_BIT = static_cast<unsigned>(O_TMPFILE & ~O_DIRECTORY);

sock_filter check_flags(unsigned argument) {
  return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_low_word(argument));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fputs("usage: without_unnamed_files PROGRAM [ARGUMENT...]\n", stderr);
    return 125;
  }
  constexpr unsigned REFUSE = SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA);
  // openat's flags are its third argument, open's (where there is one) its
  // second. Jumps count the statements they pass over.
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef SYS_open
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
      check_flags(2),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, TMPFILE_BIT),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TMPFILE_BIT, 5, 4),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 0, 3),
      check_flags(1),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, TMPFILE_BIT),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TMPFILE_BIT, 1, 0),
#else
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
      check_flags(2),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, TMPFILE_BIT),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TMPFILE_BIT, 1, 0),
#endif
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, REFUSE),
  };
  const sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    std::fprintf(stderr, "without_unnamed_files: cannot set the filter: %s\n",
                 std::strerror(errno));
    return 125;
  }
  execvp(argv[1], argv + 1);
  std::fprintf(stderr, "without_unnamed_files: cannot run %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}
