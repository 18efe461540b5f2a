/*
 * Passes argv unchanged to run_command, whose result becomes the exit status.
 */
#include "app/run.h"

int main(int argc, char* argv[]) { return run_command(argc, argv); }
