// The command's run sequence, from the arguments to the exit status.
#pragma once

// The exit statuses besides 0: a command line that is not one (a wrong
// argument count, a strict form's fault), and a run that failed.
inline constexpr int STATUS_USAGE = 1;
inline constexpr int STATUS_FAILED = 255;

// argv as main receives it, in either form (options.h). Returns 1 for a
// wrong argument count (after the banner) or a strict command line's fault,
// 255 when a file cannot be opened, a read or write fails or the
// destination does not close cleanly, else 0 (also after --help and
// --version). Every run starts from the same
// state, so runs in one process give the same bytes as separate processes.
int run_command(int argc, const char* const argv[]);
