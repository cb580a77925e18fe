// The library's exported entry routines and the routines a host fetches by selector.
// Each routine checks what the host hands over before it reaches a process.
#include "core/ModuleHandle.h"
#include "formats/rtas/library/EffectLibrary.h"

#include <algorithm>

namespace
{

CEffectProcessRTAS* ProcessOf(RtasProcessRef ref)
{
    // CreateProcess hands out the CEffectProcessRTAS pointer itself, so casting back to that same
    // type recovers it; CEffectProcess members are then reached through the virtual base as usual.
    return reinterpret_cast<CEffectProcessRTAS*>(ref);
}

// Channels of a stem format; 0 for none.
int32_t StemChannels(int32_t stem)
{
    // Any stem not listed gives 0 channels, which SetUp stores as the count.
    switch (stem)
    {
    case kRtasStemMono:
        return 1;
    case kRtasStemStereo:
        return 2;
    case kRtasStemLCR:
        return 3;
    case kRtasStemQuad:
        return 4;
    case kRtasStem5:
        return 5;
    case kRtasStem6:
        return 6;
    case kRtasStem7:
        return 7;
    case kRtasStem8:
        return 8;
    default:
        return 0;
    }
}

int32_t DescribeGroup(RtasGroupInfo* info)
{
    CEffectGroup* group = RtasCurrentGroup();
    // The group check comes first, so before NewPlugIn the host gets kRtasErrNoGroup even when
    // info is null.
    if (!group)
        return kRtasErrNoGroup;
    if (!info)
        return kRtasErrBadArgument;
    group->Describe(info);
    return kRtasNoErr;
}

int32_t DescribeType(int32_t typeIndex, RtasTypeInfo* info)
{
    CEffectGroup* group = RtasCurrentGroup();
    // Unlike DescribeGroup, a missing group and an index outside the list both answer
    // kRtasErrBadArgument here.
    CEffectTypeRTAS* type = group ? group->Type(typeIndex) : nullptr;
    if (!type || !info)
        return kRtasErrBadArgument;
    type->Describe(info);
    return kRtasNoErr;
}

RtasProcessRef CreateProcess(int32_t typeIndex)
{
    CEffectGroup* group = RtasCurrentGroup();
    CEffectTypeRTAS* type = group ? group->Type(typeIndex) : nullptr;
    if (!type || !type->Factory())
        return nullptr;
    CEffectProcessRTAS* process = type->Factory()();
    if (!process)
        return nullptr;
    // SetUp must precede EffectInit so the controls are built with the channel counts, rate and ID
    // in place; a stereo input stem with a mono output stem gives SetUp(2, 1, rate, id).
    process->SetUp(StemChannels(type->InputStem()), StemChannels(type->OutputStem()), RtasHostSampleRate(),
                   RtasHostNewProcessId());
    process->EffectInit();
    // The host hands this pointer back to every routine below and finally to DeleteProcess, which
    // frees it.
    return reinterpret_cast<RtasProcessRef>(process);
}

void DeleteProcess(RtasProcessRef ref)
{
    // Deleting through CEffectProcessRTAS reaches CEffectProcess's virtual destructor, so the
    // plug-in's own destructor runs; a null ref deletes nothing.
    delete ProcessOf(ref);
}

int32_t ControlCount(RtasProcessRef ref)
{
    return ref ? ProcessOf(ref)->ControlCount() : 0;
}

int32_t ControlDescribe(RtasProcessRef ref, int32_t controlIndex, RtasControlInfo* info)
{
    // Control answers none for an index that names no control, which gives kRtasErrBadArgument.
    const CPluginControl* control = ref ? ProcessOf(ref)->Control(controlIndex) : nullptr;
    if (!control || !info)
        return kRtasErrBadArgument;
    *info = {};
    info->id = control->Id();
    info->kind = control->Kind();
    // The whole fixed-size name list is copied, trailing zeros included.
    std::copy_n(control->Names(), kRtasNameListSize, info->names);
    info->value = control->Value();
    info->defaultValue = control->DefaultValue();
    info->minValue = control->MinValue();
    info->maxValue = control->MaxValue();
    info->automatable = control->Automatable() ? 1 : 0;
    // With no bypass declared the index stays 0, which no control added by AddControl carries,
    // since the first is 1.
    info->isMasterBypass = controlIndex == ProcessOf(ref)->MasterBypassControlIndex() ? 1 : 0;
    info->minNumber = control->MinNumber();
    info->maxNumber = control->MaxNumber();
    return kRtasNoErr;
}

int32_t SetControlValue(RtasProcessRef ref, int32_t controlIndex, int32_t value)
{
    // Host writes go through HostSetControlValue, which limits the value and calls
    // UpdateControlValueInAlgorithm but does not notify the host back as the plug-in's
    // SetControlValue does.
    return ref ? ProcessOf(ref)->HostSetControlValue(controlIndex, value) : kRtasErrBadArgument;
}

int32_t GetControlValue(RtasProcessRef ref, int32_t controlIndex, int32_t* value)
{
    return ref ? ProcessOf(ref)->GetControlValue(controlIndex, value) : kRtasErrBadArgument;
}

void Render(RtasProcessRef ref, float** inputs, float** outputs, int32_t frames)
{
    // Runs on the real-time thread; only the ref is checked, buffers and frame count go to the
    // process as given.
    if (ref)
        ProcessOf(ref)->RenderAudio(inputs, outputs, frames);
}

int32_t ChunkCount(RtasProcessRef ref)
{
    // With the base process this is 0 and the chunk routines below answer kRtasErrChunk after
    // their pointer checks.
    return ref ? ProcessOf(ref)->GetNumChunks() : 0;
}

int32_t ChunkId(RtasProcessRef ref, int32_t chunkIndex, int32_t* chunkId)
{
    if (!ref || !chunkId)
        return kRtasErrBadArgument;
    return ProcessOf(ref)->GetChunkIDFromIndex(chunkIndex, chunkId);
}

int32_t ChunkSize(RtasProcessRef ref, int32_t chunkId, int32_t* size)
{
    if (!ref || !size)
        return kRtasErrBadArgument;
    return ProcessOf(ref)->GetChunkSize(chunkId, size);
}

int32_t GetChunk(RtasProcessRef ref, int32_t chunkId, RtasChunkRecord* record)
{
    if (!ref || !record)
        return kRtasErrBadArgument;
    return ProcessOf(ref)->GetChunk(chunkId, record);
}

int32_t SetChunk(RtasProcessRef ref, int32_t chunkId, const RtasChunkRecord* record)
{
    if (!ref || !record)
        return kRtasErrBadArgument;
    return ProcessOf(ref)->SetChunk(chunkId, record);
}

int32_t CompareChunk(RtasProcessRef ref, const RtasChunkRecord* record, int32_t* equal)
{
    if (!ref || !record || !equal)
        return kRtasErrBadArgument;
    return ProcessOf(ref)->CompareActiveChunk(record, equal);
}

int32_t SideChain(RtasProcessRef ref, int32_t connected)
{
    if (!ref)
        return kRtasErrBadArgument;
    // Any nonzero value counts as connected.
    if (connected)
        ProcessOf(ref)->ConnectSidechain();
    else
        ProcessOf(ref)->DisconnectSidechain();
    return kRtasNoErr;
}

int32_t ChangeCount(RtasProcessRef ref)
{
    // The host reads the counter for its compare feature; a change between two reads means the
    // process changed.
    return ref ? ProcessOf(ref)->ChangeCount() : 0;
}

int32_t Latency(RtasProcessRef ref)
{
    return ref ? ProcessOf(ref)->GetDelaySamplesLatency() : 0;
}

int32_t IsAutomatable(RtasProcessRef ref, int32_t controlIndex, int16_t* automatable)
{
    if (!ref || !automatable)
        return kRtasErrBadArgument;
    return ProcessOf(ref)->IsControlAutomatable(controlIndex, automatable);
}

int32_t ControlUnderMouse(RtasProcessRef ref, int32_t* controlIndex)
{
    if (!ref || !controlIndex)
        return kRtasErrBadArgument;
    return ProcessOf(ref)->GetControlUnderMouse(controlIndex);
}

int32_t SetControlNotifier(RtasProcessRef ref, RtasControlNotifier notifier, void* context)
{
    if (!ref)
        return kRtasErrBadArgument;
    // The notifier and context are stored as given; the process later reports its own value
    // changes, touches and releases through them.
    ProcessOf(ref)->SetNotifier(notifier, context);
    return kRtasNoErr;
}

// The view routines run plug-in window code that reports failures by throwing; nothing
// thrown crosses back into the host.
int32_t ViewRect(RtasProcessRef ref, RtasRect* rect)
{
    if (!ref || !rect)
        return kRtasErrBadArgument;
    // Plug-in window code reports failures by throwing; anything thrown becomes kRtasErrView here.
    try
    {
        ProcessOf(ref)->GetViewRect(rect);
        return kRtasNoErr;
    }
    catch (...)
    {
        return kRtasErrView;
    }
}

int32_t SetViewPort(RtasProcessRef ref, void* port)
{
    if (!ref)
        return kRtasErrBadArgument;
    try
    {
        ProcessOf(ref)->SetViewPort(port);
        return kRtasNoErr;
    }
    catch (...)
    {
        return kRtasErrView;
    }
}

RtasViewRef CreateView(RtasProcessRef ref)
{
    if (!ref)
        return nullptr;
    try
    {
        // The view belongs to the host, which frees it through DeleteView; a throw gives none.
        return reinterpret_cast<RtasViewRef>(ProcessOf(ref)->CreateCustomView());
    }
    catch (...)
    {
        return nullptr;
    }
}

void DrawView(RtasViewRef view, const RtasRect* area)
{
    // Without a view or an area nothing is drawn.
    if (view && area)
        reinterpret_cast<CCustomView*>(view)->DrawContents(*area);
}

void DeleteView(RtasViewRef view)
{
    // Frees a view made by CreateView; a null view deletes nothing.
    delete reinterpret_cast<CCustomView*>(view);
}

// Proc is named explicitly at each call, so the routine must convert to exactly the host's routine
// type or the build fails.
template <class Proc> void* Routine(Proc proc)
{
    return reinterpret_cast<void*>(proc);
}

} // namespace

extern "C"
{

    int32_t NewPlugIn()
    {
        // Each call replaces the library's group with a new one from the plug-in's factory.
        return RtasNewPlugIn(RtasCreateGroup);
    }

    void* _PI_GetRoutineDescriptor(int32_t selector)
    {
        // An unknown selector answers none, telling the host the routine is not offered.
        switch (selector)
        {
        case kRtasDescribeGroup:
            return Routine<RtasDescribeGroupProc>(DescribeGroup);
        case kRtasDescribeType:
            return Routine<RtasDescribeTypeProc>(DescribeType);
        case kRtasCreateProcess:
            return Routine<RtasCreateProcessProc>(CreateProcess);
        case kRtasDeleteProcess:
            return Routine<RtasDeleteProcessProc>(DeleteProcess);
        case kRtasControlCount:
            return Routine<RtasControlCountProc>(ControlCount);
        case kRtasControlDescribe:
            return Routine<RtasControlDescribeProc>(ControlDescribe);
        case kRtasSetControlValue:
            return Routine<RtasSetControlValueProc>(SetControlValue);
        case kRtasGetControlValue:
            return Routine<RtasGetControlValueProc>(GetControlValue);
        case kRtasRender:
            return Routine<RtasRenderProc>(Render);
        case kRtasChunkCount:
            // ChunkCount, ChangeCount and Latency reuse RtasControlCountProc because they share
            // ControlCount's signature, which Routine checks at compile time.
            return Routine<RtasControlCountProc>(ChunkCount);
        case kRtasChunkId:
            return Routine<RtasChunkIdProc>(ChunkId);
        case kRtasChunkSize:
            return Routine<RtasChunkSizeProc>(ChunkSize);
        case kRtasGetChunk:
            return Routine<RtasGetChunkProc>(GetChunk);
        case kRtasSetChunk:
            return Routine<RtasSetChunkProc>(SetChunk);
        case kRtasCompareChunk:
            return Routine<RtasCompareChunkProc>(CompareChunk);
        case kRtasSideChain:
            return Routine<RtasSideChainProc>(SideChain);
        case kRtasChangeCount:
            return Routine<RtasControlCountProc>(ChangeCount);
        case kRtasLatency:
            return Routine<RtasControlCountProc>(Latency);
        case kRtasIsAutomatable:
            return Routine<RtasIsAutomatableProc>(IsAutomatable);
        case kRtasControlUnderMouse:
            return Routine<RtasControlUnderMouseProc>(ControlUnderMouse);
        case kRtasSetControlNotifier:
            return Routine<RtasSetControlNotifierProc>(SetControlNotifier);
        case kRtasViewRect:
            return Routine<RtasViewRectProc>(ViewRect);
        case kRtasSetViewPort:
            return Routine<RtasSetViewPortProc>(SetViewPort);
        case kRtasCreateView:
            return Routine<RtasCreateViewProc>(CreateView);
        case kRtasDrawView:
            return Routine<RtasDrawViewProc>(DrawView);
        case kRtasDeleteView:
            return Routine<RtasDeleteViewProc>(DeleteView);
        default:
            return nullptr;
        }
    }

    int32_t WinPlugInOpen(void* module)
    {
        // When the host passes no module, the handle from ModuleHandle is recorded instead, before
        // the group is created.
        RtasSetLibraryModule(module ? module : ModuleHandle());
        return NewPlugIn();
    }

    void WinPlugInClose()
    {
        // Frees the group made at open; the next WinPlugInOpen creates a new one.
        RtasDeleteGroup();
    }

} // extern "C"
