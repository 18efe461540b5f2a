/*
 * Records each descriptor's state before filling it, since a filled one would look open
 * afterwards; the first failed fill ends the loop.
 */
#include "system/standard_streams.h"

#include "system/files.h"

namespace {

bool closed_at_start[3] = {false, false, false};

}  // namespace

bool guard_standard_descriptors() {
  for (int fd = 0; fd < 3; ++fd) {
    closed_at_start[fd] = !descriptor_is_open(fd);
    if (closed_at_start[fd] && !fill_closed_descriptor(fd)) return false;
    use_binary_mode(fd);
  }
  return true;
}

bool was_closed_at_start(int fd) { return fd >= 0 && fd < 3 && closed_at_start[fd]; }
