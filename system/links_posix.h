// Following symbolic links by hand, one at a time, for the POSIX file layer:
// a caller that must stop at a certain link (a descriptor's own entry) or
// keep the name a link leads to (the file a destination link names) walks
// them itself. POSIX systems only.
#pragma once

#include <cstddef>

// When `path` (a buffer of `size` bytes) names a symbolic link, replaces it
// with the link's target, taken from the folder that holds the link when it
// is relative: 1. 0 when `path` is no link or names nothing. -1 with errno
// set when the link cannot be read or its target does not fit.
int follow_link(char* path, std::size_t size);

// Follows the links of the last name of `path` with follow_link, as many as
// the system itself would (40), until `path` names no link (0) or, with
// `stop` given, a name stop() takes (1). -1 with errno set when a link cannot
// be followed, or ELOOP after the last hop.
int walk_links(char* path, std::size_t size, bool (*stop)(const char* path) = nullptr);
