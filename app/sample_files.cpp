#include "app/sample_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dsp/sample_io.h"

namespace {

bool is_source(const struct stat& dest) {
  struct stat source {};
  return fstat(source_fd, &source) == 0 && source.st_dev == dest.st_dev &&
         source.st_ino == dest.st_ino;
}

bool fail_closing(int& fd) {
  close(fd);
  fd = -1;
  return false;
}

}  // namespace

bool open_source(const char* path) {
  source_fd = open(path, O_RDONLY | O_CLOEXEC);
  if (source_fd < 0) return false;
  struct stat st {};
  if (fstat(source_fd, &st) != 0 || S_ISDIR(st.st_mode)) return fail_closing(source_fd);
  return true;
}

bool open_destination(const char* path) {
  struct stat st {};
  // Opening a pipe for reading too would keep its read end alive in this
  // process, and the command would never see its reader go away.
  const bool special = stat(path, &st) == 0 && !S_ISREG(st.st_mode);
  dest_fd = special ? open(path, O_WRONLY | O_CLOEXEC)
                    : open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (dest_fd < 0) return false;
  if (fstat(dest_fd, &st) != 0) return fail_closing(dest_fd);
  if (S_ISREG(st.st_mode)) {
    // Truncate only once it is clear the destination is not the source.
    if (is_source(st) || ftruncate(dest_fd, 0) != 0) return fail_closing(dest_fd);
  }
  return true;
}
