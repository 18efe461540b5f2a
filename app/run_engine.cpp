#include "app/run_engine.h"

Engine& run_engine() {
  // Static storage rather than the stack: an engine holds its I/O buffers,
  // and the command runs in a small stack too.
  static Engine engine;
  return engine;
}
