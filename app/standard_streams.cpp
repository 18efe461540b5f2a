#include "app/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

bool closed_at_start[3] = {false, false, false};

}  // namespace

void guard_standard_descriptors() {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, as every lower one is open.
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd != fd && null_fd >= 0) close(null_fd);
    closed_at_start[fd] = true;
  }
}

bool was_closed_at_start(int fd) { return fd >= 0 && fd < 3 && closed_at_start[fd]; }

int descriptor_named(const char* arg, int dash_fd) {
  if (std::strcmp(arg, "-") == 0) return dash_fd;
  if (std::strcmp(arg, "/dev/stdin") == 0) return STDIN_FILENO;
  if (std::strcmp(arg, "/dev/stdout") == 0) return STDOUT_FILENO;
  if (std::strcmp(arg, "/dev/stderr") == 0) return STDERR_FILENO;
  const char prefix[] = "/dev/fd/";
  if (std::strncmp(arg, prefix, sizeof prefix - 1) != 0) return -1;
  const char* digits = arg + sizeof prefix - 1;
  // As the system spells them: decimal, no sign, no leading zero.
  if (*digits == '\0' || (digits[0] == '0' && digits[1] != '\0')) return -1;
  long fd = 0;
  for (const char* d = digits; *d != '\0'; ++d) {
    if (*d < '0' || *d > '9') return -1;
    fd = fd * 10 + (*d - '0');
    if (fd > INT_MAX) return -1;
  }
  return static_cast<int>(fd);
}
