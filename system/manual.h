// Where a user of this system reads the command's manual page, for the help
// text's last words.
#pragma once

// The help text's last words, after "once all were tried).": the
// manual page that man shows, or on Windows the text beside vornik.exe.
const char* manual_pointer();
