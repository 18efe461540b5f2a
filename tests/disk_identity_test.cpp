// Windows only: two open disk files are one object only when Windows gives
// them the same volume serial number and the same whole 64-bit file index.
#include <gtest/gtest.h>

#include "system/disk_identity_windows.h"

namespace {

BY_HANDLE_FILE_INFORMATION file(DWORD volume, DWORD index_high, DWORD index_low,
                                DWORD attributes = FILE_ATTRIBUTE_ARCHIVE) {
  BY_HANDLE_FILE_INFORMATION info{};
  info.dwFileAttributes = attributes;
  info.dwVolumeSerialNumber = volume;
  info.nFileIndexHigh = index_high;
  info.nFileIndexLow = index_low;
  info.nNumberOfLinks = 1;
  return info;
}

bool one_object(const ObjectId& a, const ObjectId& b) {
  return a.known && b.known && a.kind == b.kind && a.volume == b.volume && a.index == b.index;
}

TEST(DiskIdentity, OnlyTheSameVolumeAndWholeIndexAreOneObject) {
  const struct {
    const char* what;
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    bool same;
  } rows[] = {
      {"one file by two names", file(0x4d000000, 7, 0x123), file(0x4d000000, 7, 0x123), true},
      // NTFS keeps a sequence number in the high half: a file made where an
      // old one was removed differs from it only there.
      {"indexes differing only in the high half", file(0x4d000000, 1, 0x123),
       file(0x4d000000, 2, 0x123), false},
      {"indexes differing only in the low half", file(0x4d000000, 7, 0x123),
       file(0x4d000000, 7, 0x124), false},
      {"the same index on two volumes", file(0x4d000000, 7, 0x123), file(0x4e000000, 7, 0x123),
       false},
      {"a folder and a file with one index", file(0x4d000000, 7, 0x123, FILE_ATTRIBUTE_DIRECTORY),
       file(0x4d000000, 7, 0x123), false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(one_object(disk_object_id(row.a), disk_object_id(row.b)), row.same) << row.what;
  }
  EXPECT_EQ(disk_object_id(file(1, 0, 0, FILE_ATTRIBUTE_DIRECTORY)).kind, ObjectId::Kind::folder);
  EXPECT_EQ(disk_object_id(file(1, 0, 0)).kind, ObjectId::Kind::file);
}

}  // namespace
