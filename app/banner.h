// The usage banner, shown when the argument count is wrong: the only text
// the command writes to standard output (which otherwise carries samples,
// when it is the destination). Messages go to standard error.
#pragma once

// Writes the banner and one more newline to standard output.
void show_banner();
