#pragma once
// PluginModule: a plug-in library file loaded into this process (dlopen on POSIX,
// LoadLibrary on Windows), its exports looked up by name, unloaded on destruction. An
// export counts only when it is defined by the library itself, never when a lookup falls
// through to a library it depends on. On Windows the library's own imports are also
// searched for in its folder (as the RTAS host's DLLs sit beside an RTAS plug-in).
// [any thread; one owner]

#include <memory>
#include <string>

class PluginModule
{
public:
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads path (a native narrow path as given on a command line). None with the reason in
    // error for a missing file, a folder, or a library the system refuses.
    static std::unique_ptr<PluginModule> Open(const std::string& path, std::string& error);

    // The address this library exports under name, or none.
    void* Export(const char* name) const;
    const std::string& Path() const { return path_; }

    // An export of a library already loaded into this process under the file name
    // moduleName (e.g. "DAE.dll"; on POSIX its soname), or none when no such library is
    // loaded or it has no such export. Loads nothing.
    static void* LoadedExport(const char* moduleName, const char* name);

private:
    PluginModule() = default;
    // Platform part.
    static void* Load(const std::string& path, std::string& error);
    static void* Find(void* module, const char* name);
    static void Unload(void* module);

    void* module_ = nullptr;
    std::string path_;
};
