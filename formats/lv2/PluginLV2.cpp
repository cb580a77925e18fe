/*
 * Bridges the plug-in core to an LV2 host. The constructor chooses the channel count, maps the
 * state URIDs through the host's map and reads the block length from the host's options. Run
 * applies changed control ports under the instance lock, then processes audio in slices. State
 * moves through the host as the parameter chunk. The C descriptor table forwards every host
 * callback to the instance its handle names, and creates instances through a factory that is
 * stored on the first descriptor request.
 */
#include "formats/lv2/PluginLV2.h"

#include "graphics/Graphics.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{

// A rate outside this range makes Instantiate refuse, and makes the constructor keep PluginBase's
// rate.
constexpr double kMinSampleRate = 1.0;
constexpr double kMaxSampleRate = 10000000.0;

} // namespace

// Walks the host's null-terminated list and skips entries that have no URI. The first match wins,
// and a null list answers none.
const void* FindLv2Feature(const LV2_Feature* const* features, const char* uri)
{
    for (int i = 0; features && features[i]; ++i)
        if (features[i]->URI && std::strcmp(features[i]->URI, uri) == 0)
            return features[i]->data;
    return nullptr;
}

// Any setup other than exactly one channel, including no setup at all, gives a stereo instance.
PluginLV2::PluginLV2(const Lv2HostSetup* setup, int paramCount, const char* channels, int presetCount,
                     const char* effectName, const char* productName, const char* makerName, int32_t version,
                     int32_t uniqueId, int32_t makerId, int latency, bool doesMidi, bool doesChunks,
                     bool isInstrument)
    : PluginBase(paramCount, channels, presetCount, effectName, productName, makerName, version, uniqueId,
                 makerId, latency, doesMidi, doesChunks, isInstrument, kFormatLV2),
      channels_(setup && setup->channels == 1 ? 1 : 2)
{
    const LV2_Feature* const* features = setup ? setup->features : nullptr;
    map_ = static_cast<LV2_URID_Map*>(const_cast<void*>(FindLv2Feature(features, LV2_URID__map)));
    if (map_)
    {
        // Without a map these URIDs stay 0, and both state save and state restore refuse.
        chunkUrid_ = map_->map(map_->handle, LV2_ATOM__Chunk);
        keyUrid_ = map_->map(map_->handle, kLv2StateKeyUri);
    }
    if (setup && setup->sampleRate >= kMinSampleRate && setup->sampleRate <= kMaxSampleRate)
        SetSampleRate(setup->sampleRate);

    // First all of the core's inputs and outputs are set with false, then only the first channels_
    // of each with true, so a mono instance sets only channel 0.
    ConnectInputs(0, InputCount(), false);
    ConnectOutputs(0, OutputCount(), false);
    ConnectInputs(0, channels_, true);
    ConnectOutputs(0, channels_, true);
    controlPorts_.Resize(paramCount);
    takenControls_.Resize(paramCount);
    // Taken values start as NaN, which matches no port value, so the first block applies every
    // connected port.
    for (int i = 0; i < paramCount; ++i)
    {
        controlPorts_.Get()[i] = nullptr;
        takenControls_.Get()[i] = std::numeric_limits<float>::quiet_NaN();
    }
    // The default is set first so that a block length from the host's options, read next, can
    // override it.
    SetMaxBlockSize(kDefaultBlockFrames);
    ReadOptions(features);
}

PluginLV2::~PluginLV2() = default;

void PluginLV2::ReadOptions(const LV2_Feature* const* features)
{
    const auto* options =
        static_cast<const LV2_Options_Option*>(FindLv2Feature(features, LV2_OPTIONS__options));
    if (!options || !map_)
        return;
    const LV2_URID maxLength = map_->map(map_->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID nominalLength = map_->map(map_->handle, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID atomInt = map_->map(map_->handle, LV2_ATOM__Int);
    int frames = 0;
    // The option array ends at an entry whose key is 0 and whose value is null. Only 32-bit
    // atom:Int values count.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o)
    {
        if (o->type != atomInt || o->size != sizeof(int32_t) || !o->value)
            continue;
        const int32_t v = *static_cast<const int32_t*>(o->value);
        // The maximum decides; the nominal length only when no maximum is given.
        if (o->key == maxLength || (o->key == nominalLength && frames == 0))
            frames = v;
    }
    // Example: nominal 256 followed by maximum 4096 gives 4096, and the reverse order gives 4096
    // too. A result of 0, or one above 1 << 20, keeps 1024.
    if (frames >= 1 && frames <= kMaxBlockFrames)
        SetMaxBlockSize(frames);
}

// Example: "2nd Gain" becomes "_2nd_gain". n never passes outSize - 1, which keeps one byte free
// for the terminator.
void PluginLV2::PortSymbol(const char* name, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return;
    int n = 0;
    if (name && name[0] >= '0' && name[0] <= '9' && n < outSize - 1)
        out[n++] = '_';
    for (int i = 0; name && name[i] && n < outSize - 1; ++i)
    {
        const char c = name[i];
        if (c >= 'A' && c <= 'Z')
            out[n++] = static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out[n++] = c;
        else
            out[n++] = '_';
    }
    out[n] = '\0';
}

void PluginLV2::ConnectPort(uint32_t port, void* data)
{
    const uint32_t firstOut = static_cast<uint32_t>(FirstAudioOutPort(channels_));
    const uint32_t firstControl = static_cast<uint32_t>(FirstControlPort(channels_));
    // Stereo example: ports 0 and 1 are the inputs, 2 and 3 the outputs, and port 7 is parameter
    // 3. A port past the last parameter is ignored.
    if (port < firstOut)
        audioIn_[port] = static_cast<float*>(data);
    else if (port < firstControl)
        audioOut_[port - firstOut] = static_cast<float*>(data);
    else if (port - firstControl < static_cast<uint32_t>(ParamCount()))
        controlPorts_.Get()[port - firstControl] = static_cast<const float*>(data);
}

void PluginLV2::Activate()
{
    ResetProcessing();
    ActiveChanged(true);
}

void PluginLV2::Deactivate()
{
    ActiveChanged(false);
}

void PluginLV2::TakeControlPorts()
{
    // The flag is cleared before the loop, so only the first block after a restore skips applying
    // values.
    const bool keep = keepRestoredValues_;
    keepRestoredValues_ = false;
    for (int i = 0; i < ParamCount(); ++i)
    {
        const float* port = controlPorts_.Get()[i];
        if (!port)
            continue;
        const float v = *port;
        // A NaN value is neither applied nor noted. A port still at its last taken value leaves
        // the parameter alone, so an editor edit made since then survives.
        if (std::isnan(v) || SameControlValue(v, takenControls_.Get()[i]))
            continue;
        takenControls_.Get()[i] = v;
        // After a restore the value is only noted, so later blocks compare against it instead of
        // applying it.
        if (keep)
            continue;
        PluginParam* param = ParamAt(i);
        if (Editor())
            Editor()->SetControlsFromParam(i, v, false);
        param->SetValue(v);
        ParamChanged(i);
    }
}

void PluginLV2::Run(uint32_t frames)
{
    PlugLockGuard lock(Mutex());
    // Control ports are taken before the frame check, so even a zero-frame run applies them.
    TakeControlPorts();
    const int block = BlockSize();
    if (frames == 0 || block <= 0)
        return;
    // A block longer than the announced length runs in slices of that length.
    for (uint32_t done = 0; done < frames; done += static_cast<uint32_t>(block))
    {
        // Example: 2500 frames with a 1024-frame block run as 1024, 1024 and 452 frames, at
        // offsets 0, 1024 and 2048. An unconnected buffer stays null in its slice.
        const int n = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(block), frames - done));
        for (int c = 0; c < channels_; ++c)
        {
            sliceIn_[c] = audioIn_[c] ? audioIn_[c] + done : nullptr;
            sliceOut_[c] = audioOut_[c] ? audioOut_[c] + done : nullptr;
        }
        BindInputsFloat(0, InputCount(), sliceIn_, n);
        BindOutputsFloat(0, OutputCount(), sliceOut_);
        RunFloat(n);
    }
}

LV2_State_Status PluginLV2::SaveState(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (!store || !map_)
        return LV2_STATE_ERR_NO_FEATURE;
    StateChunk chunk;
    // An empty chunk counts as a failure, not as an empty state.
    if (!WriteState(&chunk) || chunk.Size() == 0)
        return LV2_STATE_ERR_UNKNOWN;
    return store(handle, keyUrid_, chunk.Data(), static_cast<size_t>(chunk.Size()), chunkUrid_,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status PluginLV2::RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (!retrieve || !map_)
        return LV2_STATE_ERR_NO_FEATURE;
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve(handle, keyUrid_, &size, &type, &flags);
    if (!data)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != chunkUrid_)
        return LV2_STATE_ERR_BAD_TYPE;
    // One double per parameter, optionally behind the VST2 header.
    const size_t values = static_cast<size_t>(ParamCount()) * sizeof(double);
    // Example: 5 parameters accept 40 bytes, or 48 bytes with the header.
    if (size != values && size != values + 8)
        return LV2_STATE_ERR_UNKNOWN;
    StateChunk chunk;
    if (!chunk.Resize(static_cast<int>(size)))
        return LV2_STATE_ERR_UNKNOWN;
    // Every check up to the lock works on this copy, so a refused restore leaves the instance
    // unchanged.
    std::memcpy(chunk.Data(), data, size);
    int pos = 0;
    // With the extra 8 bytes present, the header must be read successfully and must end exactly at
    // byte 8.
    if (size != values && (ReadChunkHeader(&chunk, &pos) == 0 || pos != 8))
        return LV2_STATE_ERR_UNKNOWN;
    // A failed read (a negative position) or a non-finite value refuses the whole state.
    for (int i = 0, at = pos; i < ParamCount(); ++i)
    {
        double v = 0.0;
        at = chunk.ReadDouble(&v, at);
        if (at < 0 || !std::isfinite(v))
            return LV2_STATE_ERR_UNKNOWN;
    }
    PlugLockGuard lock(Mutex());
    if (ReadState(&chunk, pos) < 0)
        return LV2_STATE_ERR_UNKNOWN;
    // The next block takes the control ports' values as they are without applying them, so
    // that it keeps the restored values; the ports belong to the host and are read in run()
    // only, never here.
    keepRestoredValues_ = true;
    ModifyCurrentPreset();
    RefreshEditorParams();
    return LV2_STATE_SUCCESS;
}

bool PluginLV2::AttachUiLink(Lv2UiLink* link)
{
    PlugLockGuard lock(Mutex());
    if (uiLink_ && uiLink_ != link)
        return false;
    uiLink_ = link;
    return true;
}

void PluginLV2::DetachUiLink(Lv2UiLink* link)
{
    PlugLockGuard lock(Mutex());
    // A detach by any link other than the attached one changes nothing, so an old link cannot drop
    // a newer one.
    if (uiLink_ == link)
        uiLink_ = nullptr;
}

int PluginLV2::PendingHostValue(int start, float* value, float* taken)
{
    PlugLockGuard lock(Mutex());
    // A negative start counts as 0. The value is compared, in float precision, with the value last
    // taken from the port, not with the port itself.
    for (int i = std::max(start, 0); i < ParamCount(); ++i)
    {
        const float v = static_cast<float>(ParamAt(i)->Value());
        if (!SameControlValue(v, takenControls_.Get()[i]))
        {
            if (value)
                *value = v;
            if (taken)
                *taken = takenControls_.Get()[i];
            return i;
        }
    }
    return -1;
}

void PluginLV2::HostBeginParamEdit(int paramIndex)
{
    PlugLockGuard lock(Mutex());
    // A gesture is dropped while no link is attached, or when ParamAt gives none for the index.
    if (uiLink_ && ParamAt(paramIndex))
        uiLink_->GestureBegin(paramIndex);
}

void PluginLV2::HostSetParamValue(int, double)
{
    // The UI finds the new value through PendingHostValue on its next idle call and writes
    // it to the control port; writing from here would call the host on the editor's thread.
}

void PluginLV2::HostEndParamEdit(int paramIndex)
{
    PlugLockGuard lock(Mutex());
    if (uiLink_ && ParamAt(paramIndex))
        uiLink_->GestureEnd(paramIndex);
}

void PluginLV2::HostTimeSignature(int* numerator, int* denominator)
{
    if (numerator)
        *numerator = 4;
    if (denominator)
        *denominator = 4;
}

void PluginLV2::ResizeEditor(int width, int height)
{
    PlugLockGuard lock(Mutex());
    if (uiLink_)
        uiLink_->ResizeRequested(width, height);
}

// ---- The descriptor ----

namespace
{

// Set only once, by the first Lv2PluginDescriptor call. Being atomic, concurrent first calls
// install exactly one factory.
std::atomic<PluginLV2Factory> gFactory{nullptr};

PluginLV2* FromHandle(LV2_Handle handle)
{
    return static_cast<PluginLV2*>(handle);
}

LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double rate, const char*,
                       const LV2_Feature* const* features)
{
    const PluginLV2Factory create = gFactory.load();
    // The range test is negated so that a NaN rate fails as well.
    if (!create || !(rate >= kMinSampleRate && rate <= kMaxSampleRate))
        return nullptr;
    Lv2HostSetup setup;
    // The mono URI gives one channel, and any other URI gives two.
    setup.channels = std::strcmp(descriptor->URI, kLv2MonoUri) == 0 ? 1 : 2;
    setup.sampleRate = rate;
    setup.features = features;
    PlugLockGuard lock(ProcessLock::Get());
    PluginLV2* plug = nullptr;
    try
    {
        plug = create(&setup);
    }
    catch (const std::bad_alloc&)
    {
        plug = nullptr;
    }
    if (plug)
        plug->FillEmptyPresets("Empty", plug->PresetCount());
    return plug;
}

void ConnectPortProc(LV2_Handle handle, uint32_t port, void* data)
{
    FromHandle(handle)->ConnectPort(port, data);
}

void ActivateProc(LV2_Handle handle)
{
    FromHandle(handle)->Activate();
}

void RunProc(LV2_Handle handle, uint32_t frames)
{
    FromHandle(handle)->Run(frames);
}

void DeactivateProc(LV2_Handle handle)
{
    FromHandle(handle)->Deactivate();
}

void CleanupProc(LV2_Handle handle)
{
    PluginLV2* plug = FromHandle(handle);
    // Wait for any call in progress, then destroy without holding the lock.
    plug->Mutex().Lock();
    plug->Mutex().Unlock();
    delete plug;
}

LV2_State_Status SaveProc(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                          const LV2_Feature* const*)
{
    return FromHandle(handle)->SaveState(store, state);
}

LV2_State_Status RestoreProc(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                             uint32_t, const LV2_Feature* const*)
{
    return FromHandle(handle)->RestoreState(retrieve, state);
}

const LV2_State_Interface kStateInterface = {SaveProc, RestoreProc};

// Only the state interface is offered. Any other URI, or a null one, answers none.
const void* ExtensionData(const char* uri)
{
    if (uri && std::strcmp(uri, LV2_STATE__interface) == 0)
        return &kStateInterface;
    return nullptr;
}

// Both descriptors share every callback. Instantiate tells them apart by their URI.
const LV2_Descriptor kDescriptors[2] = {
    {kLv2StereoUri, Instantiate, ConnectPortProc, ActivateProc, RunProc, DeactivateProc, CleanupProc,
     ExtensionData},
    {kLv2MonoUri, Instantiate, ConnectPortProc, ActivateProc, RunProc, DeactivateProc, CleanupProc,
     ExtensionData},
};

} // namespace

const LV2_Descriptor* Lv2PluginDescriptor(uint32_t index, PluginLV2Factory create)
{
    PluginLV2Factory none = nullptr;
    // The factory is installed only while none is stored, so later factories are ignored. The
    // descriptor is answered either way.
    gFactory.compare_exchange_strong(none, create);
    return index < 2 ? &kDescriptors[index] : nullptr;
}
