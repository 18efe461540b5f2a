/* A filter on the vornik library: signed 8-bit samples on standard input,
 * the vornik command's bytes for them (default settings) on standard
 * output, read and written in pieces of 1000 samples.
 *
 *   cc examples/robot-filter.c $(pkg-config --cflags --libs vornik) -o robot-filter
 *   ./robot-filter < examples/speech.raw > speech-robot.raw
 */
#include <stdio.h>
#include <vornik.h>

int main(void) {
  vornik_settings settings;
  vornik_engine *engine;
  int8_t in[1000];
  int8_t out[VORNIK_OUTPUT_ROOM(1000)];
  size_t got, used, done;
  int error;

  vornik_settings_default(&settings);
  error = vornik_engine_new(&settings, &engine);
  if (error != VORNIK_OK) {
    fprintf(stderr, "robot-filter: %s\n", vornik_strerror(error));
    return 1;
  }
  /* With room for VORNIK_OUTPUT_ROOM(got), each call takes all it is given. */
  while ((got = fread(in, 1, sizeof in, stdin)) > 0) {
    vornik_process(engine, in, got, &used, out, sizeof out, &done);
    fwrite(out, 1, done, stdout);
  }
  /* No more input: the last partial block and the closing segment. */
  do {
    vornik_process(engine, NULL, 0, &used, out, sizeof out, &done);
    fwrite(out, 1, done, stdout);
  } while (done > 0);
  vornik_engine_free(engine);
  return ferror(stdin) || fflush(stdout) != 0 ? 1 : 0;
}
