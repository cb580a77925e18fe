/*
 * Adapts one plug-in object to the library's process. EffectInit adds the bypass control first and
 * then one control per parameter, and every later request maps control indices back to parameters
 * by a fixed offset. State travels as a single chunk whose ID is the unique ID, carried behind the
 * record header. The window glue is made on first need by GetViewRect or CreateCustomView;
 * SetViewPort opens and closes it. The custom view stays linked to the glue until it is replaced
 * or the process goes. RenderAudio passes the host's buffers to the plug-in in slices of its block
 * size.
 */
#include "formats/rtas/PluginProcess.h"

#include "core/PluginParam.h"
#include "formats/rtas/PluginCustomUI.h"
#include "formats/rtas/PluginDigiView.h"
#include "formats/rtas/PluginRTAS.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int32_t kBypassId = 0x62797061; // 'bypa'
constexpr int32_t kFirstParamControlId = 0x206C6420;
constexpr const char* kBypassNames = "Master Bypass\nMastrByp\nMByp\nByp";
// Parameter i becomes control index i + 2 because the bypass control is added first and taken as
// index 1.
constexpr int32_t kFirstParamControl = 2;
constexpr int32_t kBypassControl = 1;
// The display style the linear controls are created with.
constexpr int32_t kLinearStyle = 1;

// Passed to every linear control; ends with the "E" entry.
constexpr MetricPrefix kMetricPrefixes[] = {
    {"", 1.0}, {"k", 1e3}, {"M", 1e6}, {"G", 1e9}, {"T", 1e12}, {"P", 1e15}, {"E", 1e18},
};

// The low byte is written first: 0x01020304 stores 04 03 02 01 in at[0..3].
void PutInt32(unsigned char* at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
}

void PutInt16(unsigned char* at, int16_t value)
{
    at[0] = static_cast<unsigned char>(static_cast<uint16_t>(value));
    at[1] = static_cast<unsigned char>(static_cast<uint16_t>(value) >> 8);
}

// Double parameters get plain bounds. Int, bool and enum parameters get bounds and defaults
// converted by ControlValueOfPlain. Any other type gives none.
CPluginControl* MakeControl(const PluginParam& param, int32_t id)
{
    const bool automatable = param.Automatable();
    switch (param.Type())
    {
    case PluginParam::kTypeDouble:
        return new CPluginControl_Linear(id, param.ParamName(), param.Min(), param.Max(), param.Step(),
                                         param.DefaultValue(), automatable, kMetricPrefixes, kLinearStyle);
    case PluginParam::kTypeInt:
        return new CPluginControl_Discrete(
            id, param.ParamName(), PluginRTAS::ControlValueOfPlain(param, param.Min()),
            PluginRTAS::ControlValueOfPlain(param, param.Max()),
            PluginRTAS::ControlValueOfPlain(param, param.DefaultValue()), automatable);
    case PluginParam::kTypeBool:
    case PluginParam::kTypeEnum:
    {
        const char* texts[CPluginControl_List::kMaxEntries] = {};
        // Display texts beyond kMaxEntries are dropped.
        const int count = std::min(param.DisplayTextCount(), CPluginControl_List::kMaxEntries);
        for (int i = 0; i < count; ++i)
            texts[i] = param.DisplayTextAt(i);
        return new CPluginControl_List(id, param.ParamName(), texts, count,
                                       PluginRTAS::ControlValueOfPlain(param, param.DefaultValue()),
                                       automatable);
    }
    default:
        return nullptr;
    }
}

} // namespace

// ---- PluginProcess ----

PluginProcess::PluginProcess(int32_t uniqueId) : module_(RtasLibraryModule()), uniqueId_(uniqueId)
{
    // Plug-in creation is serialised by the shared ProcessLock.
    PlugLockGuard lock(ProcessLock::Get());
    plugin_ = RtasCreatePlugIn();
}

PluginProcess::~PluginProcess()
{
    // The host's view tree may outlive the process: its view stops drawing through the
    // glue deleted here.
    if (customView_)
        customView_->SetEditorInterface(nullptr);
    // The glue holds the plug-in and its editor, so it is deleted before the plug-in; the plug-in
    // then stops pointing at this process before it goes.
    delete customUI_;
    if (plugin_)
        plugin_->SetHostProcess(nullptr);
    delete plugin_;
}

// These forward to the library's control operations unchanged and return its codes.
int32_t PluginProcess::PushControlValue(int32_t controlIndex, int32_t value)
{
    return SetControlValue(controlIndex, value);
}

int32_t PluginProcess::FetchControlValue(int32_t controlIndex, int32_t* value)
{
    return GetControlValue(controlIndex, value);
}

int32_t PluginProcess::FetchControlDefault(int32_t controlIndex, int32_t* value)
{
    return GetControlDefaultValue(controlIndex, value);
}

int32_t PluginProcess::GestureBegin(int32_t controlIndex)
{
    return TouchControl(controlIndex);
}

int32_t PluginProcess::GestureEnd(int32_t controlIndex)
{
    return ReleaseControl(controlIndex);
}

int16_t PluginProcess::EnterResources()
{
    return RtasEnterResourceContext();
}

void PluginProcess::LeaveResources(int16_t previous)
{
    RtasRestoreResourceContext(previous);
}

Graphics* PluginProcess::PlugInEditor()
{
    return plugin_ ? plugin_->Editor() : nullptr;
}

void PluginProcess::CountChange()
{
    IncrementChangeCount();
}

// With a non-zero gestalt and a found entry: an answer of 1024 gives 1024, 100000 gives 65536, and
// 0 gives 32.
int32_t PluginProcess::ChooseMaxQuantum(int32_t gestaltAnswer, bool entryFound, int32_t entryAnswer)
{
    if (gestaltAnswer == 0 || !entryFound || entryAnswer < 1)
        return kMaxQuantumDefault;
    return std::min(entryAnswer, kMaxQuantumLimit);
}

int32_t PluginProcess::MaxQuantum()
{
    const int32_t gestalt = RtasHostGestalt(0x76717461); // 'vqta'
    int32_t answer = 0;
    // The host entry is called only when the gestalt answer is non-zero; otherwise found is false.
    const bool found =
        gestalt != 0 && RtasCallHostEntry(RtasHostEngineLibraryName(), RtasMaxQuantumEntryName(), &answer);
    return ChooseMaxQuantum(gestalt, found, answer);
}

// No host transport is read: tempo and sample position are 0, and the meter and the snapshot leave
// their outputs unwritten.
double PluginProcess::TransportTempo()
{
    return 0.0;
}

void PluginProcess::TransportMeter(int*, int*)
{
}

int32_t PluginProcess::TransportSamplePos()
{
    return 0;
}

void PluginProcess::TransportSnapshot(double*, double*, double*, double*, int32_t*, int32_t*, double*,
                                      double*, bool*, bool*)
{
}

// Version 0x0705 gives (0x0700 * 10 + 5) * 16 = (17920 + 5) * 16 = 286800.
int32_t PluginProcess::VersionCode(uint16_t version)
{
    return ((version & 0xFF00) * 10 + (version & 0x00FF)) * 16;
}

int32_t PluginProcess::HostVersionCode()
{
    return VersionCode(RtasHostVersion());
}

void PluginProcess::MakeResizeToken(int32_t processId, unsigned char token[kRtasTokenBytes])
{
    // Every byte not written below stays 0. The 16-bit field at offset 36 needs a token of at
    // least 38 bytes; the process ID appears at offsets 0 and 20.
    std::memset(token, 0, kRtasTokenBytes);
    PutInt32(token + 0, processId);
    PutInt32(token + 4, 0x53455456);  // 'SETV'
    PutInt32(token + 8, 0x574E5253);  // 'WNRS'
    PutInt32(token + 12, 0x4447444E); // 'DGDN'
    PutInt32(token + 16, 0x50726F63); // 'Proc'
    PutInt32(token + 20, processId);
    PutInt16(token + 36, 38);
}

void PluginProcess::RequestEditorResize()
{
    if (customUI_)
        customUI_->Close();
    if (plugin_)
        plugin_->EditorResized();
    unsigned char token[kRtasTokenBytes];
    // The token carries ProcessId(), so the host resizes this process's view.
    MakeResizeToken(ProcessId(), token);
    RtasHostDispatchToken(token);
}

void PluginProcess::ConnectChannels()
{
    // The side chain counts as one extra input. With 2 library inputs plus a side chain and a
    // plug-in of 4 inputs, slots 0 to 2 are connected and slot 3 is disconnected. plugin_ must
    // exist here.
    const int nIn = std::min(GetNumInputs() + (IsSidechainConnected() ? 1 : 0), plugin_->InputCount());
    const int nOut = std::min(GetNumOutputs(), plugin_->OutputCount());
    plugin_->ConnectInputs(0, nIn, true);
    plugin_->ConnectInputs(nIn, plugin_->InputCount() - nIn, false);
    plugin_->ConnectOutputs(0, nOut, true);
    plugin_->ConnectOutputs(nOut, plugin_->OutputCount() - nOut, false);
}

void PluginProcess::EffectInit()
{
    if (!plugin_)
        return;
    // The first control added is taken as index 1 for the bypass; parameter i follows as index i +
    // 2 with ID kFirstParamControlId + i.
    AddControl(new CPluginControl_OnOff(kBypassId, kBypassNames, false, true, nullptr, nullptr));
    DefineMasterBypassControlIndex(kBypassControl);
    for (int i = 0; i < plugin_->ParamCount(); ++i)
        AddControl(MakeControl(*plugin_->ParamAt(i), kFirstParamControlId + i));

    // The lock is taken only after the controls exist. Channel connection, sample rate and reset
    // then run under it.
    PlugLockGuard lock(plugin_->Mutex());
    ConnectChannels();
    plugin_->SetSampleRate(static_cast<double>(GetSampleRate()));
    plugin_->ResetProcessing();
}

void PluginProcess::UpdateControlValueInAlgorithm(int32_t controlIndex)
{
    const CPluginControl* control = Control(controlIndex);
    if (!plugin_ || !control || controlIndex == MasterBypassControlIndex())
        return;
    // Control 5 maps to parameter 3. The editor is updated before the parameter takes the plain
    // value, and ParamChanged follows.
    const int p = controlIndex - kFirstParamControl;
    PluginParam* param = plugin_->ParamAt(p);
    if (!param)
        return;
    const double plain = PluginRTAS::PlainOfControlValue(*param, control->Value());
    PlugLockGuard lock(plugin_->Mutex());
    if (Graphics* editor = plugin_->Editor())
        editor->SetControlsFromParam(p, plain, false);
    param->SetValue(plain);
    plugin_->ParamChanged(p);
}

int32_t PluginProcess::GetNumChunks()
{
    return 1;
}

int32_t PluginProcess::GetChunkIDFromIndex(int32_t chunkIndex, int32_t* chunkId)
{
    // There is one chunk, at index 1; any other index or a null output answers kRtasErrChunk.
    if (chunkIndex != 1 || !chunkId)
        return kRtasErrChunk;
    *chunkId = uniqueId_;
    return kRtasNoErr;
}

bool PluginProcess::WriteStateChunk(StateChunk& chunk)
{
    // This fails without a plug-in, when writing fails, or when the data exceeds
    // kRtasMaxChunkData.
    return plugin_ && plugin_->WriteState(&chunk) && chunk.Size() <= kRtasMaxChunkData;
}

int32_t PluginProcess::GetChunkSize(int32_t chunkId, int32_t* size)
{
    // The whole state is serialised only to measure it. A 200-byte state answers 200 +
    // kRtasChunkHeaderSize.
    StateChunk chunk;
    if (chunkId != uniqueId_ || !size || !WriteStateChunk(chunk))
        return kRtasErrChunk;
    *size = chunk.Size() + kRtasChunkHeaderSize;
    return kRtasNoErr;
}

int32_t PluginProcess::GetChunk(int32_t chunkId, RtasChunkRecord* record)
{
    StateChunk chunk;
    if (chunkId != uniqueId_ || !record || !WriteStateChunk(chunk))
        return kRtasErrChunk;
    const int32_t needed = chunk.Size() + kRtasChunkHeaderSize;
    // The host said how many bytes it allocated; a record too small is refused rather
    // than overrun.
    if (record->size < needed)
        return kRtasErrChunk;
    // record->size is overwritten with the size actually used, and the data starts right after the
    // header.
    record->size = needed;
    if (chunk.Size() > 0)
        std::memcpy(reinterpret_cast<unsigned char*>(record) + kRtasChunkHeaderSize, chunk.Data(),
                    static_cast<size_t>(chunk.Size()));
    return kRtasNoErr;
}

int32_t PluginProcess::SetChunk(int32_t chunkId, const RtasChunkRecord* record)
{
    if (chunkId != uniqueId_ || !record || !plugin_)
        return kRtasErrChunk;
    const int32_t size = record->size;
    // The payload must be non-empty and at most kRtasMaxChunkData. AppendBytes must take every
    // byte, or the chunk is refused before the plug-in reads anything.
    if (size <= kRtasChunkHeaderSize || size - kRtasChunkHeaderSize > kRtasMaxChunkData)
        return kRtasErrChunk;
    StateChunk chunk;
    if (chunk.AppendBytes(reinterpret_cast<const unsigned char*>(record) + kRtasChunkHeaderSize,
                          size - kRtasChunkHeaderSize) != size - kRtasChunkHeaderSize)
        return kRtasErrChunk;
    // ReadState starts at offset 0, and a negative end means failure. Values are still pushed and
    // the change count raised; the failure shows only in the return code.
    const int end = plugin_->ReadState(&chunk, 0);
    {
        // Whatever was read, the host learns every parameter's value now.
        PlugLockGuard lock(plugin_->Mutex());
        for (int i = 0; i < plugin_->ParamCount(); ++i)
        {
            const PluginParam* param = plugin_->ParamAt(i);
            // Only parameters whose type lies from kTypeBool to kTypeDouble in the enum's order
            // are pushed; parameter i goes to control i + 2.
            if (param->Type() >= PluginParam::kTypeBool && param->Type() <= PluginParam::kTypeDouble)
                PushControlValue(i + kFirstParamControl,
                                 PluginRTAS::ControlValueOfPlain(*param, param->Value()));
        }
    }
    IncrementChangeCount();
    return end < 0 ? kRtasErrChunk : kRtasNoErr;
}

int32_t PluginProcess::CompareActiveChunk(const RtasChunkRecord* record, int32_t* equal)
{
    if (!record || !equal || record->chunkId != uniqueId_ || !plugin_)
        return kRtasErrChunk;
    // Eight bytes per parameter must follow the header: 10 parameters need the header plus 80. The
    // chunk ID is read from the record itself.
    const int64_t needed = kRtasChunkHeaderSize + int64_t{8} * plugin_->ParamCount();
    if (record->size < needed)
    {
        // Too few values to compare: not the current state.
        *equal = 0;
        return kRtasNoErr;
    }
    PlugLockGuard lock(plugin_->Mutex());
    *equal = plugin_->StateMatches(reinterpret_cast<const unsigned char*>(record) + kRtasChunkHeaderSize, 0)
                 ? 1
                 : 0;
    return kRtasNoErr;
}

int32_t PluginProcess::GetDelaySamplesLatency()
{
    return plugin_ ? plugin_->Latency() : 0;
}

int32_t PluginProcess::IsControlAutomatable(int32_t controlIndex, int16_t* automatable)
{
    // A null output answers no error and writes nothing.
    if (!automatable)
        return kRtasNoErr;
    const PluginParam* param = plugin_ ? plugin_->ParamAt(controlIndex - kFirstParamControl) : nullptr;
    // The bypass is always automatable. Other indices follow the parameter at index - 2, and
    // answer 0 when there is none.
    if (controlIndex == kBypassControl)
        *automatable = 1;
    else
        *automatable = param && param->Automatable() ? 1 : 0;
    return kRtasNoErr;
}

int32_t PluginProcess::GetControlUnderMouse(int32_t* controlIndex)
{
    // The parameter of the editor's last modifier click, taken once.
    Graphics* editor = PlugInEditor();
    // A parameter index of 3 becomes control 5. No editor or no click gives -1, which answers 0,
    // an index no control uses.
    const int p = editor ? editor->TakeParamUnderMouse() : -1;
    if (controlIndex)
        *controlIndex = p >= 0 ? p + kFirstParamControl : 0;
    return kRtasNoErr;
}

void PluginProcess::FetchEditorRect()
{
    // customUI_ must exist; both callers make it first.
    customUI_->GetRect(&editorRect_.left, &editorRect_.top, &editorRect_.right, &editorRect_.bottom);
}

void PluginProcess::GetViewRect(RtasRect* rect)
{
    if (!plugin_)
        return;
    // The PluginCustomUI constructor may throw here. The rectangle is fetched again on every call.
    if (!customUI_)
        customUI_ = new PluginCustomUI(this);
    FetchEditorRect();
    if (rect)
        *rect = editorRect_;
}

void PluginProcess::SetViewPort(void* port)
{
    // The base class sees the port first. Without a glue, a port opens nothing, since neither
    // GetViewRect nor CreateCustomView has run.
    CEffectProcess::SetViewPort(port);
    if (port)
    {
        if (!customUI_)
            return;
        customUI_->Open(RtasHostPortWindow(port), 0, 0);
        // The stored rectangle is used; it is not fetched again here.
        customUI_->Draw(editorRect_.left, editorRect_.top, editorRect_.right, editorRect_.bottom);
        return;
    }
    if (customUI_)
        customUI_->Close();
    if (customView_)
        customView_->SetStateFlag(false);
}

CCustomView* PluginProcess::CreateCustomView()
{
    if (!plugin_)
        return nullptr;
    CNoResourceView* root = nullptr;
    // This catches the glue's registration error or any other throw. The glue, the root and the
    // view link are then dropped, and the old view has already been unlinked.
    try
    {
        if (!customUI_)
        {
            customUI_ = new PluginCustomUI(this);
            FetchEditorRect();
        }
        root = new CNoResourceView();
        const RtasRect bounds{0, 0, editorRect_.bottom, editorRect_.right};
        root->SetBounds(bounds);
        // Only the newest view draws through the glue.
        if (customView_)
            customView_->SetEditorInterface(nullptr);
        // The description names the registered view class. If the child is not a PluginDigiView,
        // the cast gives null and the root is returned without a drawing view.
        customView_ = dynamic_cast<PluginDigiView*>(
            root->CreateChildFromDescription("!PluginDigiView[('NoID')]", bounds));
        if (customView_)
            customView_->SetEditorInterface(customUI_);
        return root;
    }
    catch (...)
    {
        delete customUI_;
        customUI_ = nullptr;
        delete root;
        customView_ = nullptr;
        return nullptr;
    }
}

void PluginProcess::ConnectSidechain()
{
    // The scratch is cleared only when the connection state actually changes, and under the lock;
    // the plug-in's flag is set after the base class connects.
    if (plugin_ && !IsSidechainConnected())
    {
        PlugLockGuard lock(plugin_->Mutex());
        plugin_->ClearScratch();
    }
    CEffectProcess::ConnectSidechain();
    if (plugin_)
        plugin_->SetSidechainConnected(true);
}

void PluginProcess::DisconnectSidechain()
{
    // This mirrors ConnectSidechain: the scratch is cleared only when a side chain was connected,
    // and the flag is cleared after the base call.
    if (plugin_ && IsSidechainConnected())
    {
        PlugLockGuard lock(plugin_->Mutex());
        plugin_->ClearScratch();
    }
    CEffectProcess::DisconnectSidechain();
    if (plugin_)
        plugin_->SetSidechainConnected(false);
}

// ---- PluginProcessRTAS ----

PluginProcessRTAS::PluginProcessRTAS(int32_t uniqueId) : PluginProcess(uniqueId)
{
    PluginRTAS* plug = OwnedPlugIn();
    // Without a plug-in, nothing else is set up and the slice lists stay empty.
    if (!plug)
        return;
    plug->SetHostProcess(this);
    plug->DropEmptyPresets();
    {
        PlugLockGuard lock(plug->Mutex());
        plug->SetMaxBlockSize(MaxQuantum());
    }
    plug->HostIdentified();
    // The lists are sized to the plug-in's slot counts, which nIn and nOut in RenderAudio never
    // exceed because both are clamped.
    sliceIn_.Resize(plug->InputCount());
    sliceOut_.Resize(plug->OutputCount());
}

void PluginProcessRTAS::RenderAudio(float** inputs, float** outputs, int32_t frames)
{
    PluginRTAS* plug = OwnedPlugIn();
    if (!plug)
        return;
    PlugLockGuard lock(plug->Mutex());
    // Channels are reconnected on every call, so side-chain changes take effect at the next block.
    ConnectChannels();
    const int block = plug->BlockSize();
    if (frames <= 0 || block <= 0)
        return;
    const bool bypass = IsBypassed();
    // Only connected slots take host buffers, so the lists hold one entry per connected
    // channel; a block longer than the block size runs through lists offset into it.
    const int nIn = std::min(GetNumInputs() + (IsSidechainConnected() ? 1 : 0), plug->InputCount());
    const int nOut = std::min(GetNumOutputs(), plug->OutputCount());
    for (int done = 0; done < frames; done += block)
    {
        // With 1000 frames and a block of 256, the slices are 256, 256, 256 and 232 at offsets 0,
        // 256, 512 and 768.
        const int n = std::min(block, frames - done);
        for (int k = 0; k < nIn; ++k)
            sliceIn_.Get()[k] = inputs && inputs[k] ? inputs[k] + done : nullptr;
        for (int k = 0; k < nOut; ++k)
            sliceOut_.Get()[k] = outputs && outputs[k] ? outputs[k] + done : nullptr;
        // List entries past nIn or nOut keep old values, but those slots were disconnected by
        // ConnectChannels. Without a host list, null is bound.
        plug->BindInputsFloat(0, plug->InputCount(), inputs ? sliceIn_.Get() : nullptr, n);
        plug->BindOutputsFloat(0, plug->OutputCount(), outputs ? sliceOut_.Get() : nullptr);
        if (bypass)
            plug->BypassFloat(n);
        else
            plug->RunFloat(n);
    }
}
