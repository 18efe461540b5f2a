#include "system/opened_name.h"

// A POSIX name is the file's name, byte for byte.
std::string name_as_opened(const char* path) { return path; }
