// The name of the file a path opens, for choosing a format by its name. On
// Windows, which drops the dots and spaces that end a path's last name when
// it opens it, "robot.wav." and "robot.wav " open robot.wav, a WAV; "x.mp3."
// opens x.mp3. Elsewhere every name opens as it is spelt.
#pragma once

#include <string>

std::string name_as_opened(const char* path);
