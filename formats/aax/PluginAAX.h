#pragma once
// PluginAAX: the plug-in core joined to the AAX library's effect-parameters object. The
// host sees only the AAX_CPluginParameters part: it reads and writes parameters by text
// identifier ("MasterBypassID" for the bypass, "1".."n" for the core's parameters in
// index order), saves and restores one chunk ('Grvn', the program state without header)
// and renders through AAX_CPluginParameters::RenderProc.
//
// Every change of a core parameter reaches the core as a host update: the editor's
// changes only go to the host (SetParameterFromGUI), which echoes them back.
//
// Locking: the render call, host value updates, chunk calls and every core operation that
// touches parameters take the instance lock (PluginBase::Mutex); the render call holds it
// for the whole block. Creation is serialised by ProcessLock (the factory's).
//
// Host data is checked where it enters: identifiers, values (NaN refused, others limited
// to 0..1), chunk records and sizes, stem formats (limited to the slots), block lengths
// (blocks longer than the block size run in slices) and buffer lists (none reads as
// silence and is never written).

#include "core/PluginBase.h"
#include "formats/aax/AAX_CPluginParameters.h"

class PluginAAX : public PluginBase, public AAX_CPluginParameters
{
public:
    // Longest chunk SetChunk accepts; ours are a few dozen bytes.
    static constexpr int32_t kMaxChunkBytes = 16 * 1024 * 1024;
    static constexpr int kMaxBlockSize = 1024;

    // instanceInfo is not used; spare is a flag the core does not take. The other
    // arguments are those of PluginBase, without the format code (AAX).
    PluginAAX(void* instanceInfo, int paramCount, const char* channels, int presetCount,
              const char* effectName, const char* productName, const char* makerName, int32_t version,
              int32_t uniqueId, int32_t makerId, int latency, bool doesMidi, bool doesChunks,
              bool isInstrument, bool spare = false);
    ~PluginAAX() override;

    // The instance behind the part the host holds.
    static PluginAAX* FromParameters(AAX_CPluginParameters* part) { return static_cast<PluginAAX*>(part); }
    AAX_CPluginParameters* Parameters() { return this; }

    // ---- Host calls on the AAX_CPluginParameters part ----

    AAX_Result GetChunkIDFromIndex(int32_t index, uint32_t* chunkID) override;
    AAX_Result GetChunkSize(uint32_t chunkID, int32_t* size) override;
    AAX_Result GetChunk(uint32_t chunkID, AAX_SPlugInChunk* chunk) override;
    // Reads the program state; afterwards the host is told every parameter's value in
    // index order, even when the chunk was cut short (some values may have changed). A
    // chunk whose size is negative, 0 or beyond kMaxChunkBytes reads nothing and answers
    // kAAXErrorIncorrectChunkSize; so does one that ends before the last value.
    AAX_Result SetChunk(uint32_t chunkID, const AAX_SPlugInChunk* chunk) override;
    // A chunk of another ID compares equal; one too short to hold every value does not.
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, uint8_t* isEqual) override;
    // Stores the value in the AAX parameter and, for a core parameter, in the core (under
    // the lock), moves the editor's controls and tells the effect; records and counts the
    // change. Unknown identifiers answer kAAXErrorInvalidParameterID, NaN
    // kAAXErrorInvalidValue; both change nothing.
    AAX_Result UpdateParameterNormalizedValue(const char* id, double value, int32_t source) override;
    // [host audio thread; takes the instance lock]
    void ProcessRenderContext(const AAXRenderContext* context) override;

    // ---- Host-directed operations of the core ----

    // Only asks the host for the value (HostSetParamValue); the core changes when the host
    // answers with UpdateParameterNormalizedValue.
    void SetParameterFromGUI(int paramIndex, double normalized) override;
    void HostBeginParamEdit(int paramIndex) override;
    void HostSetParamValue(int paramIndex, double normalized) override;
    void HostEndParamEdit(int paramIndex) override;
    void HostProgramChanged() override;
    // Before the first render call (no transport): sample 0, 120 beats per minute, 4/4,
    // stopped. Tick positions become quarter notes.
    int HostSamplePosition() override;
    double HostTempo() override;
    void HostTimeSignature(int* numerator, int* denominator) override;
    void HostTransport(TransportInfo* info) override;
    // Asks the host's view container that the editor view was placed in (the editor's
    // hostViewContainer, set by AAX_CEffectGUI_Plugin) for the new size, then tells the
    // core. Nothing without an editor or before a container was set.
    void ResizeEditor(int width, int height) override;
    void SetLatencySamples(int frames) override;
    bool SendMidiToHost(const MidiEvent* event) override;
    void MarkStateChanged() override;

    // The identifier of core parameter index, or none.
    const char* ParamIdentifier(int index) const;
    int32_t ChangeCount() const { return changeCounter.load(); }

protected:
    // Creates the bypass and one AAX parameter per core parameter, then takes the host's
    // sample rate. [host main thread, during Initialize]
    AAX_Result EffectInit() override;

private:
    // The bypass, then one AAX parameter per initialised core parameter.
    void CreateParameters();
    // Binds and runs (or bypasses) one slice of at most the block size. [lock held]
    void RenderSlice(float** inputs, float** outputs, int nIn, int nOut, int offset, int frames, bool bypass);

    AAX_CParameter<bool>* masterBypass = nullptr;
    // Borrowed from the render context; none before the first render call.
    AAX_ITransport* hostTransport = nullptr;
    OwnedPtrList<TextBuffer> paramIdentifiers;
    // Host buffer lists offset into a long block, one entry per slot, sized once.
    GrowBuffer<float*> sliceIn_;
    GrowBuffer<float*> sliceOut_;
};
