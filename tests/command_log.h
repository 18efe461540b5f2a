// The commands a test ran and what each wrote to standard error, shown when
// the test fails: a failure then says what the command said, whatever the
// test's own message holds.
#pragma once

#include <string>

// Notes one finished command (its words, joined), its exit status and its
// standard error.
void note_command(const std::string& command, int status, const std::string& errors);

// Shows the commands noted during a test that failed, at its end.
void show_commands_of_failed_tests();
