#pragma once
// PluginProcess and PluginProcessRTAS: the library-facing half of the RTAS adapter. A
// process owns one plug-in object, builds the host controls from its parameters and
// answers the library's requests (control changes, rendering, chunks, latency, side
// chain) through the core's operations. PluginProcessRTAS is the real-time process the
// effect types create.
//
// Threads and locks: the library calls requests on the host's user-interface thread and
// RenderAudio on its real-time thread. Every request that touches the plug-in takes its
// instance lock (PluginBase::Mutex) for the core's work.
//
// The host's chunk records, control indices, channel counts and frame counts are checked
// here: a bad record answers kRtasErrChunk, a missing control is ignored, and rendering
// never reads or writes outside the buffers of the channels the library reports.

#include "core/GrowBuffer.h"
#include "core/StateChunk.h"
#include "formats/rtas/ProcessInterface.h"
#include "formats/rtas/library/EffectLibrary.h"

class PluginCustomUI;
class PluginDigiView;
class PluginRTAS;
class PluginParam;

// Creates the plug-in object of the library: supplied by the library's main file.
// [under ProcessLock]
PluginRTAS* RtasCreatePlugIn();

class PluginProcess : public virtual CEffectProcess, public ProcessInterface
{
public:
    // The largest quantum without an answer from the host, and the most it may be.
    static constexpr int32_t kMaxQuantumDefault = 32;
    static constexpr int32_t kMaxQuantumLimit = 1 << 16;

    // Stores uniqueId and the library's module handle and creates the plug-in under
    // ProcessLock. [host's user-interface thread]
    explicit PluginProcess(int32_t uniqueId);
    ~PluginProcess() override;

    // ---- ProcessInterface ----
    int32_t PushControlValue(int32_t controlIndex, int32_t value) override;
    int32_t FetchControlValue(int32_t controlIndex, int32_t* value) override;
    int32_t FetchControlDefault(int32_t controlIndex, int32_t* value) override;
    int32_t GestureBegin(int32_t controlIndex) override;
    int32_t GestureEnd(int32_t controlIndex) override;
    void* ModuleInstance() override { return module_; }
    int16_t EnterResources() override;
    void LeaveResources(int16_t previous) override;
    PluginRTAS* OwnedPlugIn() override { return plugin_; }
    Graphics* PlugInEditor() override;
    void CountChange() override;
    int32_t MaxQuantum() override;
    double TransportTempo() override;
    void TransportMeter(int* numerator, int* denominator) override;
    int32_t TransportSamplePos() override;
    void TransportSnapshot(double* samplePos, double* tempo, double* ppqPos, double* lastBarPos,
                           int32_t* numerator, int32_t* denominator, double* cycleStart, double* cycleEnd,
                           bool* playing, bool* cycling) override;
    int32_t HostVersionCode() override;

    // ---- Library requests ----
    void EffectInit() override;
    void UpdateControlValueInAlgorithm(int32_t controlIndex) override;
    int32_t GetNumChunks() override;
    int32_t GetChunkIDFromIndex(int32_t chunkIndex, int32_t* chunkId) override;
    int32_t GetChunkSize(int32_t chunkId, int32_t* size) override;
    int32_t GetChunk(int32_t chunkId, RtasChunkRecord* record) override;
    int32_t SetChunk(int32_t chunkId, const RtasChunkRecord* record) override;
    int32_t CompareActiveChunk(const RtasChunkRecord* record, int32_t* equal) override;
    int32_t GetDelaySamplesLatency() override;
    int32_t IsControlAutomatable(int32_t controlIndex, int16_t* automatable) override;
    int32_t GetControlUnderMouse(int32_t* controlIndex) override;
    void ConnectSidechain() override;
    void DisconnectSidechain() override;
    // The editor view [host's user-interface thread; no lock]. The rectangle: the editor's
    // {0, 0, height, width}, not written without a plug-in object; the window glue is
    // made on first need (its class registration may throw).
    void GetViewRect(RtasRect* rect) override;
    // A port opens the editor in the port's window (once the glue exists) and marks every
    // control dirty; none closes it and clears the custom view's state flag. Throws when
    // the child window cannot be made.
    void SetViewPort(void* port) override;
    // A root view holding a PluginDigiView that draws through the window glue; none without
    // a plug-in object or when anything fails (the glue is then deleted).
    CCustomView* CreateCustomView() override;

    // ---- Inspection (tests).
    PluginCustomUI* CustomUI() const { return customUI_; }
    PluginDigiView* CustomView() const { return customView_; }
    const RtasRect& EditorRect() const { return editorRect_; }

    // The editor asks for a new size: its window closes, the plug-in is told
    // (EditorResized) and the host gets the resize token. [editor thread]
    void RequestEditorResize();

    // The largest quantum from the host's answers: 32 when the 'vqta' gestalt answer is 0
    // or the entry was not found, or when the entry answered below 1; at most 65536.
    static int32_t ChooseMaxQuantum(int32_t gestaltAnswer, bool entryFound, int32_t entryAnswer);
    // ((v AND 0xFF00) * 10 + (v AND 0x00FF)) * 16 of the host's 16-bit version v.
    static int32_t VersionCode(uint16_t version);
    // The token that asks the host to resize the view of process processId.
    static void MakeResizeToken(int32_t processId, unsigned char token[kRtasTokenBytes]);

protected:
    // Connects the core's slots to the library's channel counts (plus the side chain)
    // and disconnects the rest. [instance lock held]
    void ConnectChannels();
    // Pointer lists into the host's buffers for slicing long blocks, one entry per slot.
    GrowBuffer<float*> sliceIn_;
    GrowBuffer<float*> sliceOut_;

private:
    // Writes the state into chunk; false when it cannot. [takes the instance lock]
    bool WriteStateChunk(StateChunk& chunk);

    // The glue's rectangle, kept into editorRect_.
    void FetchEditorRect();

    // The editor view: the window glue (owned), the editor's rectangle, the view handed to
    // the host (its view tree owns it; the process only clears its link to the glue).
    PluginCustomUI* customUI_ = nullptr;
    RtasRect editorRect_;
    PluginDigiView* customView_ = nullptr;
    PluginRTAS* plugin_ = nullptr;
    void* module_ = nullptr;
    int32_t uniqueId_;
};

class PluginProcessRTAS : public PluginProcess, public CEffectProcessRTAS
{
public:
    // Creates the process and hands it to its plug-in: the plug-in drops empty presets,
    // takes the host's largest quantum as its block size and learns its host.
    explicit PluginProcessRTAS(int32_t uniqueId);

    // One block: frames (0 or fewer do nothing) run in slices of at most the block size;
    // missing buffers read silence and write nothing. [real-time thread; takes the
    // instance lock]
    void RenderAudio(float** inputs, float** outputs, int32_t frames) override;
};
