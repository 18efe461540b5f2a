// The usage banner: the only text the command ever writes.
#pragma once

extern const char usage_banner[];

// Writes the banner and one more newline to standard output.
void show_banner();
