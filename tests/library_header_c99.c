/* vornik.h as a C99 program sees it: it must compile with every warning an
 * error, and what it declares must be usable as declared. */
#include "vornik.h"

int vornik_header_compiles_as_c99(void);

int vornik_header_compiles_as_c99(void) {
  vornik_settings settings;
  vornik_engine *engine = NULL;
  int8_t out[VORNIK_OUTPUT_ROOM(1)];
  const int8_t in[1] = {0};
  size_t used = 0;
  size_t done = 0;
  vornik_settings_default(&settings);
  if (vornik_engine_new(&settings, &engine) != VORNIK_OK) return VORNIK_E_MEMORY;
  vornik_process(engine, in, sizeof in, &used, out, sizeof out, &done);
  vornik_engine_free(engine);
  return vornik_strerror(VORNIK_E_STATE) != NULL && vornik_version() != NULL ? VORNIK_OK
                                                                              : VORNIK_E_STATE;
}
