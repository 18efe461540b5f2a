// The core's contract: what a front end calls to turn a source into a
// destination, in this order. The core makes no system call; it reads and
// writes through the SampleEnds it is given.
//   1. start_run(ends): every buffer and state as at the start of a process,
//      the fade table built; `ends` take every read and write of the run.
//   2. read_source_format(): the source's signature and header; the front
//      end refuses what it reports, or goes on.
//   3. the settings (cutoff, resonance, distort, click), set by the front end.
//   4. begin_destination_format(wav, source_length): a WAV's header.
//   5. process_source(): the leading segment, every block, the trailing one.
//   6. finish_destination_format(rewindable, error): the pad byte, the header
//      mended, everything written out.
// io_failure and io_error tell the first read or write that failed.
#pragma once

#include "core/formats/containers.h"
#include "core/formats/dest_format.h"
#include "core/formats/source_format.h"
#include "core/io/sample_io.h"
#include "core/shared/buffers.h"

// A fresh run through `ends`, so that runs in one process give the same
// bytes as runs in processes of their own.
void start_run(const SampleEnds& ends);

// Writes the leading segment, the source's blocks and the trailing segment.
void process_source();
