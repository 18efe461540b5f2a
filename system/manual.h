// Where a user of this system reads the command's manual page, for the help
// text's last words.
#pragma once

// The end of the help text's last sentence, "... written." included: the
// manual page that man shows, or on Windows the text beside vornik.exe.
const char* manual_pointer();
