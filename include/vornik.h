/* vornik: the robot-voice effect as a library.
 *
 * An engine turns a stream of signed 8-bit samples (any sample rate, mono)
 * into the bytes the vornik command writes for the same samples and
 * settings: a 1500-sample opening segment (noise with click on, silence
 * without), every block of 4096 samples moved up five transform bins,
 * levelled, faded, amplified and clipped, the last partial block, and a
 * 1500-sample closing segment. The output is byte-exact: the same samples
 * and settings give the same bytes on every machine and build.
 *
 * Samples in, samples out: WAV files are the command's business; a caller
 * with WAV data hands over its samples (vornik_samples_from_float turns
 * float samples into the ones the command reads).
 *
 * The caller owns each engine. Engines share nothing that changes, so any
 * number of them may run at once, each on its own thread. One engine used
 * from two threads at once is the caller's fault, as it is for a FILE.
 * No call allocates but vornik_engine_new; none makes a system call or
 * takes a lock after the first vornik_engine_new has returned (which builds
 * the tables every engine shares, once per process).
 *
 * C99; usable from C++ and from any language's foreign function interface
 * (every argument is a pointer, an int or a size_t).
 */
#ifndef VORNIK_H
#define VORNIK_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(VORNIK_SHARED_BUILD)
#define VORNIK_API __declspec(dllexport)
#elif defined(_WIN32) && defined(VORNIK_SHARED)
#define VORNIK_API __declspec(dllimport)
#elif defined(_WIN32)
#define VORNIK_API
#elif defined(__GNUC__)
#define VORNIK_API __attribute__((visibility("default")))
#else
#define VORNIK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Samples in a block. A block's output comes out as soon as its last
 * sample has gone in, so a stream's output runs exactly this many samples
 * behind its input, after the opening segment. */
#define VORNIK_BLOCK_SAMPLES 4096
#define VORNIK_LATENCY VORNIK_BLOCK_SAMPLES
/* Samples in each of the two end segments. */
#define VORNIK_BURST_SAMPLES 1500
/* Room for output that a call of in_len samples always suffices: with
 * out_len at least this, vornik_process takes all of its input and gives
 * all the output that is ready. */
#define VORNIK_OUTPUT_ROOM(in_len) ((in_len) + VORNIK_BURST_SAMPLES + VORNIK_BLOCK_SAMPLES)

typedef struct vornik_engine vornik_engine;

typedef struct vornik_settings {
  int cutoff, resonance; /* 100..1000, 1..64: held, change nothing */
  int distort;           /* 1..32: how hard each block is driven into clipping */
  int click;             /* 0 or 1: noise in the two end segments */
  int gate, gate_db;     /* gate 0: off; 1: blocks quieter than gate_db (-120..0 dBFS)
                            come out silent (gate_db is checked only with gate 1) */
} vornik_settings;

enum {
  VORNIK_OK = 0,
  VORNIK_E_ARGUMENT = 1, /* a null pointer or a setting out of its range */
  VORNIK_E_MEMORY = 2,   /* no memory for a new engine */
  VORNIK_E_STATE = 3     /* input after the end of the stream */
};

/* The command's defaults: 400 14 9 1, no gate (gate_db -40, unread). A NULL
 * `s` is left alone. */
VORNIK_API void vornik_settings_default(vornik_settings *s);

/* A new engine at the start of a stream, with `s` in force. On success
 * *engine is the engine, which vornik_engine_free releases; on failure it
 * is NULL. About 220 KiB, allocated here once (it also holds the buffers
 * the command reads and writes files through). */
VORNIK_API int vornik_engine_new(const vornik_settings *s, vornik_engine **engine);

/* Puts `s` in force from the next block on (and, for click, from the next
 * segment on). A refused `s` changes nothing. */
VORNIK_API int vornik_engine_configure(vornik_engine *e, const vornik_settings *s);

/* Starts a fresh stream with the settings in force, as a new engine would:
 * what was held is dropped and the noise starts again. */
VORNIK_API int vornik_engine_reset(vornik_engine *e);

/* Takes up to in_len samples from `in` and gives up to out_len samples of
 * output into `out`; *in_used and *out_done say how many (both are set
 * whenever the call returns VORNIK_OK, else both are 0).
 *
 * in == NULL ends the source: the rest of the output (the last partial
 * block and the closing segment) follows, in this and later calls with in
 * == NULL, until *out_done is 0. in_len is then not read. Input after the
 * end is VORNIK_E_STATE (vornik_engine_reset starts a new stream).
 *
 * Output not given for lack of room is held, and the engine takes no more
 * input until it has been given: a call with out_len >=
 * VORNIK_OUTPUT_ROOM(in_len) always takes all of `in` and gives all the
 * output that is ready, and a caller that gives less room calls again until
 * *in_used has reached in_len. out may be NULL when out_len is 0. `in` and
 * `out` must not overlap (VORNIK_E_ARGUMENT). */
VORNIK_API int vornik_process(vornik_engine *e, const int8_t *in, size_t in_len,
                              size_t *in_used, int8_t *out, size_t out_len,
                              size_t *out_done);

/* Releases an engine; NULL is fine. */
VORNIK_API void vornik_engine_free(vornik_engine *e);

/* Converts `count` float samples (full scale -1..1) into the signed 8-bit
 * samples the command reads for the same samples in a 32-bit float WAV:
 * times 2^31, truncated and clipped, rounded to 8 bits half up and held at
 * 127; a NaN is 0. An output sample s stands for the float s / 128. */
VORNIK_API int vornik_samples_from_float(const float *in, size_t count, int8_t *out);

/* A sentence for an error code; never NULL. */
VORNIK_API const char *vornik_strerror(int error);

/* The library's version, "1.3.0". */
VORNIK_API const char *vornik_version(void);

#ifdef __cplusplus
}
#endif

#endif /* VORNIK_H */
