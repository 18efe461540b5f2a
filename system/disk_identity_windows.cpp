/*
 * Builds an identity from file information already obtained, with no system call.
 */
#include "system/disk_identity_windows.h"

ObjectId disk_object_id(const BY_HANDLE_FILE_INFORMATION& info) {
  ObjectId id;
  id.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ObjectId::Kind::folder
                                                                    : ObjectId::Kind::file;
  id.known = true;
  id.volume = info.dwVolumeSerialNumber;
  // Widened before shifting, as 32 bits cannot shift by 32: high 1, low 2 gives 4294967298.
  id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return id;
}
