#include "tools/RTASHost.h"

namespace
{
// The host libraries as the plug-in imports them (our stand-ins, beside the plug-in).
const std::string kDAE = std::string("DAE") + GROVANE_MODULE_SUFFIX;
// These names are searched among the libraries already loaded, not in the plug-in, so they must
// match the files the plug-in itself imported.
const std::string kDSI = std::string("DSI") + GROVANE_MODULE_SUFFIX;

// The host version the stand-in answers: 10.5.
constexpr uint16_t kHostVersion = 0x0A05;

template <class Proc>
bool Fetch(void* (*descriptor)(int32_t), RtasSelector selector, Proc& out, std::string& error)
{
    // The descriptor answers an untyped pointer for the selector, and the cast gives it the
    // routine type the caller's field declares.
    out = reinterpret_cast<Proc>(descriptor(selector));
    // The error names the selector's number, so with Start's && chain it names the first routine
    // that was missing.
    if (out == nullptr)
        error = "the library answers no routine for selector " + std::to_string(static_cast<int>(selector));
    return out != nullptr;
}
} // namespace

std::unique_ptr<RTASLibrary> RTASLibrary::Open(const std::string& path, std::string& error)
{
    std::unique_ptr<PluginModule> module = PluginModule::Open(path, error);
    if (!module)
        return nullptr;
    // Every name is checked before failing, so the error lists all missing entries, e.g.
    // "NewPlugIn, WinPlugInClose".
    std::string missing;
    for (const char* name : kEntryNames)
        if (module->Export(name) == nullptr)
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty())
    {
        error = "not an RTAS plug-in: " + path + " does not export " + missing;
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<RTASLibrary> library(new RTASLibrary);
    library->open_ = reinterpret_cast<int32_t (*)(void*)>(module->Export("WinPlugInOpen"));
    library->close_ = reinterpret_cast<void (*)()>(module->Export("WinPlugInClose"));
    library->descriptor_ = reinterpret_cast<void* (*)(int32_t)>(module->Export("_PI_GetRoutineDescriptor"));
    library->configureDAE_ = reinterpret_cast<void (*)(uint16_t, int32_t, int32_t)>(
        PluginModule::LoadedExport(kDAE.c_str(), "DAEStandInConfigure"));
    library->setRate_ = reinterpret_cast<void (*)(int32_t)>(
        PluginModule::LoadedExport(kDSI.c_str(), "DSIStandInSetSampleRate"));
    if (library->configureDAE_ == nullptr || library->setRate_ == nullptr)
    {
        error = path + " did not bring in this project's stand-ins of the host's " + kDAE + " and " + kDSI +
                " (they belong in its folder)";
        return nullptr;
    }
    // The module is kept only once every lookup has succeeded.
    library->module_ = std::move(module);
    return library;
}

RTASLibrary::~RTASLibrary()
{
    Close();
}

void RTASLibrary::Close()
{
    // Clearing started_ makes a second call, such as the destructor after an explicit Close, do
    // nothing.
    if (started_)
        close_();
    started_ = false;
}

void RTASLibrary::Configure(int32_t sampleRate, int32_t maxQuantum)
{
    configureDAE_(kHostVersion, 1, maxQuantum);
    setRate_(sampleRate);
}

bool RTASLibrary::Start(std::string& error)
{
    // If this call fails, started_ stays false, so Close will not call WinPlugInClose.
    const int32_t status = open_(nullptr);
    if (status != kRtasNoErr)
    {
        error = "WinPlugInOpen answered " + std::to_string(status);
        return false;
    }
    // This is set before the routines are fetched. A missing routine makes Start return false, but
    // Started() is then true and Close still closes the group.
    started_ = true;
    RtasRoutines& r = routines_;
    return Fetch(descriptor_, kRtasDescribeGroup, r.describeGroup, error) &&
           Fetch(descriptor_, kRtasDescribeType, r.describeType, error) &&
           Fetch(descriptor_, kRtasCreateProcess, r.create, error) &&
           Fetch(descriptor_, kRtasDeleteProcess, r.destroy, error) &&
           Fetch(descriptor_, kRtasControlCount, r.controlCount, error) &&
           Fetch(descriptor_, kRtasControlDescribe, r.describeControl, error) &&
           Fetch(descriptor_, kRtasSetControlValue, r.setControl, error) &&
           Fetch(descriptor_, kRtasGetControlValue, r.getControl, error) &&
           Fetch(descriptor_, kRtasRender, r.render, error) &&
           Fetch(descriptor_, kRtasChunkId, r.chunkId, error) &&
           Fetch(descriptor_, kRtasChunkSize, r.chunkSize, error) &&
           Fetch(descriptor_, kRtasGetChunk, r.getChunk, error) &&
           Fetch(descriptor_, kRtasSetChunk, r.setChunk, error) &&
           Fetch(descriptor_, kRtasCompareChunk, r.compareChunk, error) &&
           Fetch(descriptor_, kRtasChangeCount, r.changeCount, error) &&
           Fetch(descriptor_, kRtasLatency, r.latency, error) &&
           Fetch(descriptor_, kRtasSetControlNotifier, r.setNotifier, error) &&
           Fetch(descriptor_, kRtasViewRect, r.viewRect, error) &&
           Fetch(descriptor_, kRtasSetViewPort, r.setViewPort, error) &&
           Fetch(descriptor_, kRtasCreateView, r.createView, error) &&
           Fetch(descriptor_, kRtasDrawView, r.drawView, error) &&
           Fetch(descriptor_, kRtasDeleteView, r.deleteView, error);
}
