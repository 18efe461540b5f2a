#include "system/links_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// The links the system follows in one path before it gives up (ELOOP).
constexpr int MOST_HOPS = 40;

}  // namespace

int follow_link(char* path, std::size_t size) {
  static char link[PATH_MAX];
  struct stat st {};
  if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
  const ssize_t length = readlink(path, link, sizeof link - 1);
  if (length < 0) return -1;
  link[length] = '\0';
  const char* slash = std::strrchr(path, '/');
  // A relative target replaces only the last name: "a/b" linking to "c" keeps 2 characters and
  // becomes "a/c".
  const std::size_t kept =
      link[0] == '/' || slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
  if (kept + static_cast<std::size_t>(length) >= size) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(path + kept, link, static_cast<std::size_t>(length) + 1);
  return 1;
}

int walk_links(char* path, std::size_t size, bool (*stop)(const char* path)) {
  // MOST_HOPS links followed, and one more look at what the last one names.
  for (int hops = 0; hops <= MOST_HOPS; ++hops) {
    if (stop != nullptr && stop(path)) return 1;
    const int followed = follow_link(path, size);
    if (followed <= 0) return followed;
  }
  errno = ELOOP;
  return -1;
}
