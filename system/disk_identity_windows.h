// What Windows tells of an open disk file or folder, as the ObjectId that
// tells two open names apart.
#pragma once

#include <windows.h>

#include "system/files.h"

// A file or folder: the volume's serial number and the whole 64-bit file
// index, so two files differing in either are never taken for one.
ObjectId disk_object_id(const BY_HANDLE_FILE_INFORMATION& info);
