// The command's run sequence, from the arguments to the exit status.
#pragma once

#include "app/exit_status.h"
#include "app/options.h"

// argv as main receives it, in any form (options.h). Returns 1 for a wrong
// argument count (after the banner) or a strict command line's fault, 255
// when a file cannot be opened, a read or write fails or the destination
// does not close cleanly, else 0 (also after --help and --version). Several
// sources into a folder give 0 when every one succeeded, else 255 once all
// were tried (folder_run.h). Every run starts from the same state, so runs
// in one process give the same bytes as separate processes.
int run_command(int argc, const char* const argv[]);

// One source into one destination with the settings of `line` (and argv for
// the six-argument form's numbers): 0; 1 for 16 bits asked of a passed
// descriptor; 255 when it failed, after saying why.
int run_file(const CommandLine& line, const char* const argv[], const char* source_arg,
             const char* dest_arg);
