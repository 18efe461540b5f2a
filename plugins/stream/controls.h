// The control ports' floats as the engine's settings. A host may send any
// float, out of range or not whole: each is rounded to the nearest whole
// number and held to its port's range, and a NaN reads as the default.
#pragma once

#include "vornik.h"

namespace vornik_plugin {

// The command's settings with distort, click and gate as the ports give them.
vornik_settings settings_from_controls(float distort, float click, float gate);

}  // namespace vornik_plugin
