/*
 * Points POSIX users to man, in a literal that brings its own newline.
 */
#include "system/manual.h"

const char* manual_pointer() { return "'man vornik' has the details.\n"; }
