// The command's exit statuses, besides 0 for done.
#pragma once

// A command line it cannot take: nothing is opened or written.
inline constexpr int STATUS_USAGE = 1;
// A file that cannot be read or written, or a run that failed.
inline constexpr int STATUS_FAILED = 255;
