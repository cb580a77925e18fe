#include "tools/PluginModule.h"

#include <windows.h>

#include <vector>

namespace
{
std::string SystemMessage(DWORD code)
{
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
    if (text != nullptr)
        LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message + " (error " + std::to_string(code) + ")";
}

// The full path of a file, so that the loader may search the library's own folder for the
// libraries it imports (LOAD_WITH_ALTERED_SEARCH_PATH wants an absolute path).
std::string FullPath(const std::string& path)
{
    const DWORD n = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return path;
    std::vector<char> full(n + 1);
    const DWORD written = GetFullPathNameA(path.c_str(), n + 1, full.data(), nullptr);
    return written > 0 && written <= n ? std::string(full.data(), written) : path;
}
} // namespace

void* PluginModule::Load(const std::string& path, std::string& error)
{
    // No error dialogs from the loader: a command-line host reports failures as text.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExA(FullPath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (module == nullptr)
        error = "cannot load " + path + ": " + SystemMessage(code);
    return reinterpret_cast<void*>(module);
}

void* PluginModule::Find(void* module, const char* name)
{
    // GetProcAddress looks at this module's export table only.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void PluginModule::Unload(void* module)
{
    FreeLibrary(static_cast<HMODULE>(module));
}

void* PluginModule::LoadedExport(const char* moduleName, const char* name)
{
    // GetModuleHandle takes no reference and loads nothing.
    HMODULE module = GetModuleHandleA(moduleName);
    return module != nullptr ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}
