#pragma once
// PluginLV2: the adapter between the plug-in core and an LV2 host. One instance serves one
// LV2 plug-in instance: the host connects its port buffers, and run() takes the control
// ports' values into the parameters and processes the audio ports.
//
// Ports, in index order: the audio inputs, the audio outputs (one each for the mono plug-in,
// two each for the stereo one), then one control input per parameter in index order, in
// the parameter's plain unit. The Turtle generator (Lv2TurtleMain.cpp) describes the same
// layout from the same functions, so the two cannot disagree.
//
// Locking: run(), state restore and every editor link call hold the instance lock
// (PluginBase::Mutex) for their whole duration; activate, deactivate and state save go
// through core operations that take it.
//
// The editor: the UI (PluginLV2UiX11.cpp) reaches this object through the host's
// instance-access feature and attaches an Lv2UiLink. The editor's gestures go out through
// that link; the parameter values the host still has to learn (edits, RESET, restored
// state) are found by comparing each parameter with its control port (PendingHostValue).

#include "core/PluginBase.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>

// The plug-in URIs: the stereo plug-in, the mono one, the UI and the state property.
inline constexpr const char* kLv2StereoUri = "urn:tessaly:grovane";
inline constexpr const char* kLv2MonoUri = "urn:tessaly:grovane:mono";
inline constexpr const char* kLv2UiUri = "urn:tessaly:grovane:ui";
inline constexpr const char* kLv2StateKeyUri = "urn:tessaly:grovane:state#parameters";

// The data of the feature with this URI in a host's feature list, or none.
const void* FindLv2Feature(const LV2_Feature* const* features, const char* uri);

// Whether two control port values are the same; NaN equals NaN, so that a NaN left in a
// comparison does not count as a change every time.
inline bool SameControlValue(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// What the host hands to a new instance: its channel count (1 or 2), sample rate and
// features (may be none: the Turtle generator builds an instance without a host).
struct Lv2HostSetup
{
    int channels = 2;
    double sampleRate = 44100.0;
    const LV2_Feature* const* features = nullptr;
};

// The UI's side of the editor link. [called with the instance lock held, on the thread
// that calls the adapter: the editor's thread]
class Lv2UiLink
{
public:
    virtual ~Lv2UiLink() = default;
    virtual void GestureBegin(int paramIndex) = 0;
    virtual void GestureEnd(int paramIndex) = 0;
    virtual void ResizeRequested(int width, int height) = 0;
};

class PluginLV2 : public PluginBase
{
public:
    // Frames per block when the host's options name no block length.
    static constexpr int kDefaultBlockFrames = 1024;
    // Longest block length taken from the host's options.
    static constexpr int kMaxBlockFrames = 1 << 20;

    // setup may be none (stereo, 44100 Hz, no features). The other arguments are those of
    // PluginBase, without the format code.
    PluginLV2(const Lv2HostSetup* setup, int paramCount, const char* channels, int presetCount,
              const char* effectName, const char* productName, const char* makerName, int32_t version,
              int32_t uniqueId, int32_t makerId, int latency, bool doesMidi, bool doesChunks,
              bool isInstrument);
    ~PluginLV2() override;

    // ---- Port layout (shared with the Turtle generator).
    int Channels() const { return channels_; }
    static int FirstAudioOutPort(int channels) { return channels; }
    static int FirstControlPort(int channels) { return 2 * channels; }
    static int PortCount(int channels, int paramCount) { return 2 * channels + paramCount; }
    // A port symbol for a parameter name: lower case letters, digits and '_', not starting
    // with a digit (written into out, outSize bytes, always terminated).
    static void PortSymbol(const char* name, char* out, int outSize);

    // ---- The LV2 descriptor's operations. [host threads as LV2 defines them]
    // Stores the port's buffer; an index outside the ports is ignored.
    void ConnectPort(uint32_t port, void* data);
    void Activate();
    // Takes changed control port values into the parameters (moving the editor's controls),
    // then processes the audio in slices of at most the block size. [audio thread]
    void Run(uint32_t frames);
    void Deactivate();
    // The state extension: the program state (the parameter chunk, as the other formats
    // store it) under kLv2StateKeyUri as an atom:Chunk. Both need the host's URID map
    // (optional otherwise: hosts such as lv2apply offer none) and answer
    // LV2_STATE_ERR_NO_FEATURE without it.
    LV2_State_Status SaveState(LV2_State_Store_Function store, LV2_State_Handle handle);
    // Refuses (changing nothing) a missing value, a wrong type or a chunk that is not one
    // finite value per parameter (optionally after the VST2 header); else restores the
    // values and moves the editor.
    LV2_State_Status RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // ---- The editor link. [host UI thread; each takes the instance lock]
    // Answers false (attaching nothing) while another link is attached.
    bool AttachUiLink(Lv2UiLink* link);
    void DetachUiLink(Lv2UiLink* link);
    // The next parameter, from index start on, whose value the host's control port does not
    // hold yet (as 32-bit float, as the port carries it); answers its index, its value and
    // the port value last taken from the host (NaN before the first block), or -1.
    int PendingHostValue(int start, float* value, float* taken);

    // ---- Host-directed operations of the core.
    void HostBeginParamEdit(int paramIndex) override;
    void HostSetParamValue(int paramIndex, double normalized) override;
    void HostEndParamEdit(int paramIndex) override;
    void HostProgramChanged() override {}
    int HostSamplePosition() override { return 0; }
    double HostTempo() override { return 0.0; }
    void HostTimeSignature(int* numerator, int* denominator) override;
    void HostTransport(TransportInfo*) override {}
    void ResizeEditor(int width, int height) override;
    bool SendMidiToHost(const MidiEvent*) override { return false; }

private:
    // Applies the control ports that changed since the last block (after a state restore,
    // only notes their values). [lock held]
    void TakeControlPorts();
    // Reads the host's block-length options. [construction]
    void ReadOptions(const LV2_Feature* const* features);

    int channels_;
    LV2_URID_Map* map_ = nullptr;
    LV2_URID chunkUrid_ = 0;
    LV2_URID keyUrid_ = 0;
    float* audioIn_[2] = {};
    float* audioOut_[2] = {};
    // One per parameter: the host's control port, and the value last taken from it (NaN
    // before the first block, so that the first block takes every port).
    GrowBuffer<const float*> controlPorts_;
    GrowBuffer<float> takenControls_;
    // State was restored since the last block: the next block takes the ports' values
    // without applying them.
    bool keepRestoredValues_ = false;
    // Buffer lists offset into a long block, for slicing without allocating.
    float* sliceIn_[2] = {};
    float* sliceOut_[2] = {};
    Lv2UiLink* uiLink_ = nullptr;
};

// Creates the plug-in for a host; answers none when it cannot.
using PluginLV2Factory = PluginLV2* (*)(const Lv2HostSetup* setup);
// The plug-in descriptor for index 0 (stereo) and 1 (mono), none beyond; create makes the
// instances (it is stored on the first call).
const LV2_Descriptor* Lv2PluginDescriptor(uint32_t index, PluginLV2Factory create);
// The UI descriptor for index 0 (PluginLV2UiX11.cpp), none beyond.
const LV2UI_Descriptor* Lv2UiDescriptor(uint32_t index);
