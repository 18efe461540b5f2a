// Several sources into one folder, as cp takes them: each result under its
// source's own name, each source as a run of its own in this one process.
#pragma once

#include "app/options.h"

// Runs every source of `line` (into_folder) into its folder, in order, with
// its own replacement, refusals and messages; a failure is told and the
// others go on. A result that would land on one of the sources (by any name
// or link) is refused before anything is written. 0 when every run
// succeeded, else 255.
int run_into_folder(const CommandLine& line);
