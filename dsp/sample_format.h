// The format layer between the sample files and the block pipeline: the
// pipeline reads and writes signed 8-bit mono samples only, through
// read_samples and write_samples, and this layer turns a WAV source's frames
// into such samples and writes a WAV destination's unsigned samples. For raw
// samples at both ends it passes the bytes through untouched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/wav_header.h"

// What the source holds, once read_source_start has looked at it.
extern Container source_container;
// A WAV source's samples, and the bytes of its data chunk not read yet (its
// stated size: a size larger than what follows runs to the end).
extern WavLayout source_layout;
extern std::uint64_t source_data_left;
// Bytes read from the source while its header was looked at.
extern std::uint64_t source_header_bytes;

// True when the destination is written as a WAV: unsigned samples after a
// header (which the front end writes), and a pad byte after an odd count.
extern bool dest_is_wav;
// Samples written so far, the count the destination's header gives.
extern std::uint64_t dest_samples;

// Reads the source's first SIGNATURE_BYTES bytes and classifies them into
// source_container. The bytes of a raw source are kept for read_samples, so
// none is lost, even from a pipe.
void read_source_start();

// For a WAV source, after read_source_start: reads the chunks up to the
// start of the samples, skipping all but `fmt ` and `data`. nullptr when the
// samples can be read; else what is wrong, and *unsupported tells whether it
// is an encoding sox can convert.
const char* read_wav_header(bool* unsupported);

// Up to `count` signed 8-bit mono samples of the source into `to`; fewer only
// at its end or on a read failure.
std::size_t read_samples(std::uint8_t* to, std::size_t count);

// Writes `count` signed 8-bit samples to the destination, as they are for a
// raw destination and as unsigned bytes for a WAV.
void write_samples(const std::uint8_t* from, std::size_t count);

// After the last sample of a WAV destination: the pad byte of an odd count.
void write_wav_pad();

// Forgets both formats, for a fresh run: raw at both ends.
void reset_sample_format();
