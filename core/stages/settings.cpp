/*
 * Copies one run's settings into the shared globals unchecked, with a gate that is off stored as
 * peak 0.
 */
#include "core/stages/settings.h"

#include "core/stages/gate.h"

void use_settings(const Settings& settings) {
  cutoff = settings.cutoff;
  resonance = settings.resonance;
  distort = settings.distort;
  click = settings.click ? 1 : 0;
  dest_bits = settings.bits;
  gate_peak = settings.gate ? gate_peak_for_db(settings.gate_db) : 0;
}
