// The engine: everything one run of the pipeline writes while it runs, owned
// by its caller, so that any number of engines can run at once, each on a
// thread of its own. What never changes once built (the fade table, the
// twiddle table, the processor's code paths) is shared by all of them.
//
// Two ways to drive it, over the same block function:
//  - a whole run (the command, the page): start_run(ends), then the source's
//    format (source.read_source_format), the settings (use_settings, or the
//    six-argument form's parser on `settings`), dest.begin_destination_format,
//    process_source() and dest.finish_destination_format. Every read and
//    write goes through `ends`; io says what failed.
//  - a stream (the library, the plugins): start_stream(), then stream() with
//    samples in pieces of any size, and with no input to end it.
// Either way the same source and settings give the same bytes. An engine is
// used from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/formats/dest_format.h"
#include "core/formats/source_format.h"
#include "core/io/sample_io.h"
#include "core/shared/buffers.h"
#include "core/stages/cpu_path.h"

// How much of a stream() call's input was taken and how much output made.
struct StreamStep {
  std::size_t in_used = 0;
  std::size_t out_done = 0;
};

class Engine {
 public:
  // An engine whose stages run `path`, which must be one cpu_can_run.
  explicit Engine(CpuPath path = best_cpu_path());
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The block function every run goes through: 4096 samples from `in` into
  // `out` (the same bytes or apart), gated or through the stages with the
  // settings in force. A block's output is known once its last sample is:
  // a stream's output runs BLOCK_LATENCY samples behind its input.
  static constexpr std::size_t BLOCK_LATENCY = BLOCK_BYTES;
  void process_block(const std::uint8_t* in, std::uint8_t* out);

  // The final piece: the `count` < 4096 samples in xfer_buf[0..count), in
  // place; xfer_buf beyond them keeps what the previous pass left there.
  void process_final_piece(std::size_t count);

  // The code path the stages run.
  CpuPath cpu_path() const { return stages_->path; }
  const PathStages& stages() const { return *stages_; }
  void use_cpu_path(CpuPath path);

  // Puts a front end's settings in force: cutoff, resonance, distort, click,
  // dest_bits and gate_peak, whose values must lie in their ranges.
  void use_settings(const Settings& given);

  // A fresh whole run through `ends`: every buffer and state as in a new
  // engine, so that runs on one engine give the same bytes as runs on
  // engines of their own. The settings stay as they are.
  void start_run(const SampleEnds& ends);

  // Writes the leading segment, the source's blocks and the trailing
  // segment, through the destination's format.
  void process_source();

  // Reads the source to its end in blocks of 4096 samples, each through
  // process_block, then the final piece. A full block of raw samples is
  // processed straight from the read buffer where it lies whole there, and
  // made straight in the write buffer where a raw destination has room for
  // it, saving two copies; either way xfer_buf ends holding the last pass's
  // output, as if every block had passed through it.
  void process_blocks();

  // Builds a segment in xfer_buf (make_burst) and writes it.
  void write_burst();

  // A fresh stream: buffers and noise as in a new engine, nothing held. The
  // settings stay as they are.
  void start_stream();

  // Takes up to `in_len` samples and gives up to `out_len` samples of
  // output: the opening segment (made at the first call, with the click
  // setting then in force), each block as soon as its last sample has come,
  // and, once `in` is nullptr (the end of the source), the final piece and
  // the closing segment, in as many calls as the room takes. Output that
  // does not fit is held, and no input is taken until it has been given.
  // Input after the end is the caller's fault: check stream_ended first.
  StreamStep stream(const std::uint8_t* in, std::size_t in_len, std::uint8_t* out,
                    std::size_t out_len);

  // True once stream() has been told the source ended.
  bool stream_ended() const { return stream_.phase >= StreamPhase::final_piece; }

  // The pipeline's buffers, the settings in force and the noise generator.
  // The buffers are left as they are when the engine is made: every block
  // fills work_buf before it is read, and start_run and start_stream clear
  // xfer_buf.
  alignas(64) WorkBuf work_buf;
  XferBuf xfer_buf;
  RunSettings settings;
  std::uint32_t rand_state;

  // A whole run's ends and the formats of its source and destination.
  SampleIo io;
  SourceFormatReader source{io};
  DestFormatWriter dest{io, source, settings};

 private:
  enum class StreamPhase { opening, taking, final_piece, closing, ended };
  struct StreamState {
    StreamPhase phase = StreamPhase::opening;
    std::size_t fill = 0;      // samples of the block being taken, in xfer_buf[0..fill)
    std::size_t out_next = 0;  // output held: xfer_buf[out_next..out_end)
    std::size_t out_end = 0;
  };

  // Gives what it can of the held output; true when none is left held.
  bool give_held(std::uint8_t* out, std::size_t out_len, StreamStep& step);
  void hold(std::size_t count) {
    stream_.out_next = 0;
    stream_.out_end = count;
  }

  const PathStages* stages_;
  StreamState stream_;
};
