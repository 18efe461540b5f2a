// A plugin file opened as hosts open it: dlopen, or LoadLibrary on Windows.
#pragma once

#include <filesystem>
#include <string>

class PluginLibrary {
 public:
  // Throws with the system's reason when the file cannot be loaded.
  explicit PluginLibrary(const std::filesystem::path& file);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  // The exported function `name`, or nullptr.
  void* symbol(const char* name) const;

 private:
  void* handle_;
};
