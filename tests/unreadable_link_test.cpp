// A destination that is a symbolic link the system will not read (an I/O
// error, a link on a file system that fails): the run fails and the link
// and its file stay as they were, rather than the link being taken for a
// plain file and replaced by one. No file system here fails a readlink on
// demand, so this test program's readlink does for one path.
#include <gtest/gtest.h>

#if !defined(__linux__)
TEST(UnreadableLink, IsAFailureNotAFile) {
  GTEST_SKIP() << "the stand-in for readlink is made for Linux's system call";
}
#else
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run.h"
#include "process.h"
#include "quiet_run.h"

namespace {

std::string failing_link;  // the path whose readlink fails; empty: none

}  // namespace

// In place of the C library's readlink in this test program: EIO for
// failing_link, else the system call itself.
extern "C" ssize_t readlink(const char* __restrict path, char* __restrict buf,
                            size_t size) noexcept {
  if (!failing_link.empty() && failing_link == path) {
    errno = EIO;
    return -1;
  }
  return syscall(SYS_readlinkat, AT_FDCWD, path, buf, size);
}

namespace {

TEST(UnreadableLink, IsAFailureNotAFile) {
  namespace fs = std::filesystem;
  TempDir dir;
  write_file(dir / "in.raw", noise(5000, 41));
  write_file(dir / "target.raw", "old");
  fs::create_symlink("target.raw", dir / "link.raw");
  fs::create_directory(dir / "sub");
  fs::create_symlink("../link.raw", dir / "sub" / "second.raw");
  // The link named, and a link reached through another one.
  for (const fs::path& dest : {dir / "link.raw", dir / "sub" / "second.raw"}) {
    failing_link = (dir / "link.raw").string();
    const std::string named = dest.string();
    if (dest.filename() == "second.raw") failing_link = (dir / "sub" / "../link.raw").string();
    const int status = quiet_run({(dir / "in.raw").string(), named, "400", "14", "9", "1"});
    failing_link.clear();
    EXPECT_EQ(status, 255) << named;
    EXPECT_TRUE(fs::is_symlink(dir / "link.raw")) << named << ": the link was replaced";
    std::error_code not_a_link;
    EXPECT_EQ(fs::read_symlink(dir / "link.raw", not_a_link), "target.raw") << named;
    EXPECT_EQ(read_file(dir / "target.raw"), "old") << named;
    EXPECT_EQ(names_in(dir.path()).size(), 5u) << named << ": something left beside";
  }
}

}  // namespace
#endif
