/*
 * Opens a plugin file with the platform's loader and keeps it loaded for the life of the object,
 * so symbols looked up in it must not be used afterwards. A failed load throws from the
 * constructor, so the destructor never sees a null handle.
 */
#include "plugin_library.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

PluginLibrary::PluginLibrary(const std::filesystem::path& file)
    : handle_(LoadLibraryW(file.wstring().c_str())) {
  if (handle_ == nullptr) {
    throw std::runtime_error("cannot load " + file.string() + ": error " +
                             std::to_string(GetLastError()));
  }
}
PluginLibrary::~PluginLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }
void* PluginLibrary::symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}
#else
#include <dlfcn.h>

PluginLibrary::PluginLibrary(const std::filesystem::path& file)
    : handle_(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) throw std::runtime_error(dlerror());
}
PluginLibrary::~PluginLibrary() { dlclose(handle_); }
void* PluginLibrary::symbol(const char* name) const { return dlsym(handle_, name); }
#endif
