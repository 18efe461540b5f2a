#include "system/manual.h"

// Windows has no man: the zip holds the manual page as vornik.txt.
const char* manual_pointer() { return "vornik.txt,\nbeside vornik.exe, has the details.\n"; }
