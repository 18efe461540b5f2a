// The engine the command's runs go through: one per process, made on first
// use and started afresh by each run.
#pragma once

#include "core/engine/engine.h"

Engine& run_engine();
