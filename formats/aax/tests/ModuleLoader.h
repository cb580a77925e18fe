#pragma once
// Loads a shared library into this process and finds its exports (LoadLibrary /
// GetProcAddress on Windows, dlopen / dlsym elsewhere).

#include <string>

// The module, or none with the reason in error.
void* LoadModule(const std::string& path, std::string& error);
// The export, or none.
void* FindModuleExport(void* module, const char* name);
void UnloadModule(void* module);
