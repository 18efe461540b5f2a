/*
 * Puts the null device on whichever of descriptors 0 to 2 are closed, remembers them, and sets all
 * three to binary mode.
 */
#include "app/standard_streams.h"

#include "app/os_files.h"

namespace {

bool closed_at_start[3] = {false, false, false};

}  // namespace

void guard_standard_descriptors() {
  for (int fd = 0; fd < 3; ++fd) {
    if (!descriptor_is_open(fd)) {
      open_null_on(fd);
      closed_at_start[fd] = true;
    }
    use_binary_mode(fd);
  }
}

bool was_closed_at_start(int fd) { return fd >= 0 && fd < 3 && closed_at_start[fd]; }
