/*
 * Repeats read and write until the full count has moved, since either call may move less; the
 * first hard error sets io_failed, after which both functions do nothing.
 */
#include "dsp/sample_io.h"

#include <cerrno>
#include <unistd.h>

int source_fd = -1;
int dest_fd = -1;
bool io_failed = false;

std::size_t read_source(std::uint8_t* to, std::size_t count) {
  std::size_t done = 0;
  while (done < count && !io_failed) {
    const ssize_t got = read(source_fd, to + done, count - done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      // End of the source: a short count with io_failed still false.
      break;
    } else if (errno != EINTR) {
      io_failed = true;
    }
  }
  return done;
}

void write_dest(const std::uint8_t* from, std::size_t count) {
  std::size_t done = 0;
  while (done < count && !io_failed) {
    const ssize_t put = write(dest_fd, from + done, count - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put == 0 || errno != EINTR) {
      // A write that takes nothing counts as a failure, or the loop could spin forever.
      io_failed = true;
    }
  }
}
