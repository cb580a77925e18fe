#pragma once
// The RTAS host side of this project's programs (the host tool, the test host): a plug-in
// library file opened through its four entry routines, the routines fetched by selector,
// and the settings of the host's own libraries (our stand-ins of DAE and DSI, loaded with
// the plug-in as its imports) found among the libraries the plug-in brought in.
//
// One library per process: the stand-ins keep their settings process-wide.
// [single-threaded, but kRtasRender, which a program may call from its audio thread]

#include "formats/rtas/library/RtasPlugInLibrary.h"
#include "tools/PluginModule.h"

#include <memory>
#include <string>

// Every routine the host programs call, fetched once the group exists.
struct RtasRoutines
{
    RtasDescribeGroupProc describeGroup = nullptr;
    RtasDescribeTypeProc describeType = nullptr;
    RtasCreateProcessProc create = nullptr;
    RtasDeleteProcessProc destroy = nullptr;
    RtasControlCountProc controlCount = nullptr;
    RtasControlDescribeProc describeControl = nullptr;
    RtasSetControlValueProc setControl = nullptr;
    RtasGetControlValueProc getControl = nullptr;
    RtasRenderProc render = nullptr;
    RtasChunkIdProc chunkId = nullptr;
    RtasChunkSizeProc chunkSize = nullptr;
    RtasGetChunkProc getChunk = nullptr;
    RtasSetChunkProc setChunk = nullptr;
    RtasCompareChunkProc compareChunk = nullptr;
    RtasControlCountProc changeCount = nullptr;
    RtasControlCountProc latency = nullptr;
    RtasSetControlNotifierProc setNotifier = nullptr;
    RtasViewRectProc viewRect = nullptr;
    RtasSetViewPortProc setViewPort = nullptr;
    RtasCreateViewProc createView = nullptr;
    RtasDrawViewProc drawView = nullptr;
    RtasDeleteViewProc deleteView = nullptr;
};

class RTASLibrary
{
public:
    // The four entry routines every RTAS plug-in library exports.
    static constexpr const char* kEntryNames[] = {"NewPlugIn", "_PI_GetRoutineDescriptor", "WinPlugInOpen",
                                                  "WinPlugInClose"};

    // Loads path and finds the four entry routines and the host libraries' settings
    // routines; none with the reason in error (naming what is missing).
    static std::unique_ptr<RTASLibrary> Open(const std::string& path, std::string& error);
    // Closes the group when it is open (WinPlugInClose), then unloads the library.
    ~RTASLibrary();
    RTASLibrary(const RTASLibrary&) = delete;
    RTASLibrary& operator=(const RTASLibrary&) = delete;

    // What the host's libraries answer from now on: the session's sample rate (Hz) and
    // the largest real-time block (frames). Before Start: the plug-in reads them when its
    // group and processes are made.
    void Configure(int32_t sampleRate, int32_t maxQuantum);
    // WinPlugInOpen (the group is made), then every routine is fetched. False with the
    // reason in error when the library refuses or lacks a routine.
    bool Start(std::string& error);
    bool Started() const { return started_; }
    // WinPlugInClose: the group is deleted (every process must have been deleted before).
    void Close();

    const RtasRoutines& Routines() const { return routines_; }
    const std::string& Path() const { return module_->Path(); }
    // An address inside the library (its entry routine WinPlugInOpen).
    const void* EntryAddress() const { return reinterpret_cast<const void*>(open_); }

private:
    RTASLibrary() = default;

    std::unique_ptr<PluginModule> module_;
    int32_t (*open_)(void*) = nullptr;
    void (*close_)() = nullptr;
    void* (*descriptor_)(int32_t) = nullptr;
    void (*configureDAE_)(uint16_t, int32_t, int32_t) = nullptr;
    void (*setRate_)(int32_t) = nullptr;
    RtasRoutines routines_;
    bool started_ = false;
};
