// Windows only: the command started exactly as a test needs it, beyond what
// the portable helpers of process.h offer.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

// Starts the command with these UTF-16 arguments (which may hold what UTF-8
// cannot) and standard handles, which it inherits; nullptr gives it none, as
// a program started without a console has. It runs in `folder`, or in the
// test's own folder when none is given. The process's handle.
HANDLE start_vornik(const std::vector<std::wstring>& args, HANDLE input, HANDLE output,
                    HANDLE errors, const std::filesystem::path& folder = {});
