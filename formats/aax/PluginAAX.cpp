/*
 * Connects the plug-in core to the host. At initialisation it builds the AAX parameter list from
 * the core's parameters, giving each a text identifier made from its index, and afterwards turns
 * host calls into core calls. Host value updates and chunk restores change the core under its
 * mutex and then move the editor, while edits made in the editor travel to the host only as
 * requests. Each render call reads the bypass, the stem formats, the MIDI packets, the transport
 * and the block length from the context, then runs the core in slices. Transport queries answer
 * from the transport that the last render call stored, or with neutral values before one arrives.
 */
#include "formats/aax/PluginAAX.h"

#include "graphics/Graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace
{
// The low 12 bits of a stem format are its channel count.
constexpr uint32_t kStemChannelMask = 0xFFF;

// Neutral transport answers before the host has handed over a transport.
constexpr double kNeutralTempo = 120.0;
// Serves as both the numerator and the denominator, so the neutral meter is 4/4.
constexpr int kNeutralMeter = 4;

// Divides in double, so fractions survive: 480000 ticks / 960000 = 0.5 quarter notes.
double TicksToQuarterNotes(int64_t ticks)
{
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerQuarterNote);
}
} // namespace

PluginAAX::PluginAAX(void* instanceInfo, int paramCount, const char* channels, int presetCount,
                     const char* effectName, const char* productName, const char* makerName, int32_t version,
                     int32_t uniqueId, int32_t makerId, int latency, bool doesMidi, bool doesChunks,
                     bool isInstrument, bool spare)
    : PluginBase(paramCount, channels, presetCount, effectName, productName, makerName, version, uniqueId,
                 makerId, latency, doesMidi, doesChunks, isInstrument, kFormatAAX)
{
    (void)instanceInfo;
    (void)spare;
    // Every slot starts connected; ProcessRenderContext reconnects them on each block to match the
    // host's stem formats.
    ConnectInputs(0, InputCount(), true);
    ConnectOutputs(0, OutputCount(), true);
    if (InputCount() >= 1)
        CreateLatencyDelay(InputCount(), OutputCount(), latency);
    SetMaxBlockSize(kMaxBlockSize);
    SetHost("ProTools", version);
    // Sized at least 1 even with zero inputs or outputs; RenderSlice writes at most nIn or nOut
    // entries, and both are capped at the slot counts.
    sliceIn_.Resize(std::max(InputCount(), 1));
    sliceOut_.Resize(std::max(OutputCount(), 1));
}

PluginAAX::~PluginAAX()
{
    // The list owns the identifier buffers that CreateParameters created.
    paramIdentifiers.DeleteAll();
}

// When Get answers none, the result is null, and the HostBeginParamEdit, HostSetParamValue and
// HostEndParamEdit calls then do nothing.
const char* PluginAAX::ParamIdentifier(int index) const
{
    const TextBuffer* id = paramIdentifiers.Get(index);
    return id ? id->Get() : nullptr;
}

// ---- Effect init ----

AAX_Result PluginAAX::EffectInit()
{
    // A host that initialises twice gets the parameters of the first time.
    if (!masterBypass)
        CreateParameters();
    // Starts at 0, so a missing controller, or a rate left unwritten, fails the rate > 0 test
    // below.
    float rate = 0.0f;
    if (AAX_IController* controller = Controller())
        controller->GetSampleRate(&rate);
    // A host that answers no usable rate leaves the core's rate as it is.
    if (rate > 0.0f)
        SetSampleRate(rate);
    ResetProcessing();
    return kAAXSuccess;
}

void PluginAAX::CreateParameters()
{
    // Added before the core parameters, so the bypass comes first in the parameter manager.
    masterBypass =
        new AAX_CParameter<bool>(MasterBypassID(), "Master Bypass", false, AAX_CBinaryTaperDelegate<bool>(),
                                 AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
    masterBypass->SetNumberOfSteps(2);
    masterBypass->SetType(kAAXParameterDiscrete);
    parameterManager.AddParameter(masterBypass);

    // Core parameter 0 gets identifier "1" and parameter 4 gets "5";
    // UpdateParameterNormalizedValue maps back with atoi(id) - 1.
    for (int i = 0; i < ParamCount(); ++i)
    {
        const PluginParam* p = ParamAt(i);
        char text[32];
        std::snprintf(text, sizeof text, "%i", i + 1);
        TextBuffer* id = new TextBuffer();
        id->Set(text);
        // When the identifier cannot be stored, its buffer is freed and this core parameter gets
        // no AAX parameter.
        if (!paramIdentifiers.Add(id))
        {
            delete id;
            continue;
        }

        AAX_IParameter* aax = nullptr;
        switch (p->Type())
        {
        case PluginParam::kTypeDouble:
            // Uses the core's range and power shape: with min 0, max 100 and shape 2, a normalized
            // 0.5 gives 0 + 0.5^2 * 100 = 25.
            aax = new AAX_CParameter<double>(id->Get(), p->ParamName(), p->DefaultValue(),
                                             AAX_CPluginTaperDelegate<double>(p->Min(), p->Max(), p->Shape()),
                                             AAX_CUnitDisplayDelegateDecorator<double>(
                                                 AAX_CNumberDisplayDelegate<double, 2, 0>(), p->UnitLabel()),
                                             p->Automatable());
            aax->SetNumberOfSteps(128);
            aax->SetType(kAAXParameterContinuous);
            break;
        case PluginParam::kTypeInt:
            // Linear over the core's range, with min and max truncated to int: 0.0..10.0 becomes
            // 0..10.
            aax = new AAX_CParameter<int>(
                id->Get(), p->ParamName(), static_cast<int>(p->DefaultValue()),
                AAX_CLinearTaperDelegate<int, 0>(static_cast<int>(p->Min()), static_cast<int>(p->Max())),
                AAX_CUnitDisplayDelegateDecorator<int>(AAX_CNumberDisplayDelegate<int, 2, 0>(),
                                                       p->UnitLabel()),
                p->Automatable());
            aax->SetNumberOfSteps(128);
            aax->SetType(kAAXParameterContinuous);
            break;
        // Bool and enum take one path: texts are keyed by their values, and for a duplicate value
        // emplace keeps the first text.
        case PluginParam::kTypeBool:
        case PluginParam::kTypeEnum:
        {
            std::map<int, std::string> texts;
            for (int k = 0; k < p->DisplayTextCount(); ++k)
            {
                int value = 0;
                const char* t = p->DisplayTextAt(k, &value);
                texts.emplace(value, t ? t : "");
            }
            aax = new AAX_CParameter<int>(
                id->Get(), p->ParamName(), static_cast<int>(p->DefaultValue()),
                AAX_CLinearTaperDelegate<int, 0>(static_cast<int>(p->Min()), static_cast<int>(p->Max())),
                AAX_CStringDisplayDelegate<int>(texts), p->Automatable());
            // One step per text, so an enum with 3 texts becomes a 3-step discrete parameter.
            aax->SetNumberOfSteps(static_cast<uint32_t>(p->DisplayTextCount()));
            aax->SetType(kAAXParameterDiscrete);
            break;
        }
        default:
            break; // never initialised: no AAX counterpart
        }
        if (aax)
            parameterManager.AddParameter(aax);
    }
}

// ---- Host value updates ----

AAX_Result PluginAAX::UpdateParameterNormalizedValue(const char* id, double value, int32_t source)
{
    (void)source;
    // Identifier "3" gives index 2; the bypass identifier has no leading digits, so atoi yields 0
    // and the index is -1.
    AAX_IParameter* parameter = parameterManager.GetParameterByID(id);
    if (!parameter)
        return kAAXErrorInvalidParameterID;
    // A refused value returns before the core, the editor or the change count is touched.
    if (!parameter->UpdateNormalizedValue(value))
        return kAAXErrorInvalidValue;
    // The value the parameter kept, limited to 0..1.
    const double normalized = parameter->NormalizedValue();
    const int index = std::atoi(id) - 1;
    if (PluginParam* param = ParamAt(index))
    {
        // The render call holds the same mutex for a whole block, so the value change, the editor
        // update and ParamChanged cannot interleave with a block.
        PlugLockGuard lock(Mutex());
        param->SetFromNormalized(normalized);
        if (Graphics* editor = Editor())
            editor->SetControlsFromParam(index, normalized, true);
        ParamChanged(index);
    }
    // Recorded and counted for every accepted identifier, the bypass included, outside the
    // core-parameter branch.
    SetParameterChanged(id, true);
    ++changeCounter;
    return kAAXSuccess;
}

void PluginAAX::SetParameterFromGUI(int paramIndex, double normalized)
{
    // An index with no core parameter is dropped before any request goes to the host.
    if (!ParamAt(paramIndex))
        return;
    HostSetParamValue(paramIndex, normalized);
}

void PluginAAX::HostBeginParamEdit(int paramIndex)
{
    if (const char* id = ParamIdentifier(paramIndex))
        TouchParameter(id);
}

void PluginAAX::HostSetParamValue(int paramIndex, double normalized)
{
    if (const char* id = ParamIdentifier(paramIndex))
        SetParameterNormalizedValue(id, normalized);
}

void PluginAAX::HostEndParamEdit(int paramIndex)
{
    if (const char* id = ParamIdentifier(paramIndex))
        ReleaseParameter(id);
}

// Does nothing; SetChunk sends each restored value to the host itself.
void PluginAAX::HostProgramChanged()
{
}

// ---- Chunks ----

AAX_Result PluginAAX::GetChunkIDFromIndex(int32_t index, uint32_t* chunkID)
{
    if (!chunkID)
        return kAAXErrorNullObject;
    // Only index 0 exists, and its ID is the plug-in's unique ID, which every other chunk call
    // checks against.
    if (index != 0)
    {
        *chunkID = 0;
        return kAAXErrorInvalidChunkIndex;
    }
    *chunkID = static_cast<uint32_t>(UniqueId());
    return kAAXSuccess;
}

AAX_Result PluginAAX::GetChunkSize(uint32_t chunkID, int32_t* size)
{
    if (!size)
        return kAAXErrorNullObject;
    if (chunkID != static_cast<uint32_t>(UniqueId()))
    {
        *size = 0;
        return kAAXErrorInvalidChunkID;
    }
    // The size comes from writing the full state once; GetChunk writes the same state into the
    // block the host sized from this answer.
    StateChunk chunk;
    if (WriteState(&chunk))
        *size = chunk.Size();
    return kAAXSuccess;
}

AAX_Result PluginAAX::GetChunk(uint32_t chunkID, AAX_SPlugInChunk* record)
{
    if (chunkID != static_cast<uint32_t>(UniqueId()))
        return kAAXErrorInvalidChunkID;
    if (!record)
        return kAAXErrorNullObject;
    StateChunk chunk;
    // A failed state write is answered as an invalid chunk ID.
    if (!WriteState(&chunk))
        return kAAXErrorInvalidChunkID;
    record->size = chunk.Size();
    if (chunk.Size() > 0)
        std::memcpy(record->data, chunk.Data(), static_cast<size_t>(chunk.Size()));
    return kAAXSuccess;
}

AAX_Result PluginAAX::SetChunk(uint32_t chunkID, const AAX_SPlugInChunk* record)
{
    if (chunkID != static_cast<uint32_t>(UniqueId()))
        return kAAXErrorInvalidChunkID;
    if (!record)
        return kAAXErrorNullObject;
    // A size of 0 or less, or of kMaxChunkBytes + 1 or more, is refused before anything is read.
    if (record->size <= 0 || record->size > kMaxChunkBytes)
        return kAAXErrorIncorrectChunkSize;
    StateChunk chunk;
    // A short copy is refused before the core is touched.
    if (chunk.AppendBytes(record->data, record->size) != record->size)
        return kAAXErrorIncorrectChunkSize;
    PlugLockGuard lock(Mutex());
    // end is negative when the chunk ended early; the values already read stay in the core.
    const int end = ReadState(&chunk, 0);
    // The core changed without any host update, so each parameter's restored value goes to the
    // host as a set request.
    for (int i = 0; i < ParamCount(); ++i)
        HostSetParamValue(i, ParamAt(i)->AsNormalized());
    RefreshEditorParams();
    ++changeCounter;
    // The result is decided only after the host was told, so a partial read still reports the
    // values it changed.
    return end < 0 ? kAAXErrorIncorrectChunkSize : kAAXSuccess;
}

AAX_Result PluginAAX::CompareActiveChunk(const AAX_SPlugInChunk* record, uint8_t* isEqual)
{
    if (!record || !isEqual)
        return kAAXErrorNullObject;
    if (record->chunkID != static_cast<uint32_t>(UniqueId()))
    {
        *isEqual = 1;
        return kAAXSuccess;
    }
    PlugLockGuard lock(Mutex());
    // StateMatches reads one double per parameter: a shorter record cannot match.
    const int64_t needed = int64_t{8} * ParamCount();
    *isEqual = record->size >= needed && StateMatches(record->data, 0) ? 1 : 0;
    return kAAXSuccess;
}

// ---- Render ----

void PluginAAX::ProcessRenderContext(const AAXRenderContext* context)
{
    if (!context)
        return;
    // Held for the whole block, so host updates and chunk calls wait until the block ends.
    PlugLockGuard lock(Mutex());
    bool bypass = false;
    // Before EffectInit there is no bypass parameter, so bypass stays false.
    if (masterBypass)
        masterBypass->GetValueAsBool(&bypass);

    uint32_t inFormat = 0;
    uint32_t outFormat = 0;
    if (AAX_IController* controller = Controller())
    {
        controller->GetInputStemFormat(&inFormat);
        controller->GetOutputStemFormat(&outFormat);
    }
    // Low 12 bits of 2 with 6 input slots give nIn 2; 8 channels with 2 slots give 2; no
    // controller leaves the format 0, so nIn is 0.
    const int nIn = std::min(static_cast<int>(inFormat & kStemChannelMask), InputCount());
    const int nOut = std::min(static_cast<int>(outFormat & kStemChannelMask), OutputCount());

    if (DoesMidi())
    {
        // Packets go to HandleMidiEvent in buffer order, with the timestamp as the offset; only
        // the first three data bytes are read.
        auto* node = static_cast<AAX_IMIDINode*>(context->fields[kFieldInputMidi]);
        const AAX_CMidiStream* stream = node ? node->GetNodeBuffer() : nullptr;
        if (stream && stream->buffer)
            for (uint32_t i = 0; i < stream->bufferSize; ++i)
            {
                const AAX_CMidiPacket& packet = stream->buffer[i];
                MidiEvent event;
                event.offset = static_cast<int32_t>(packet.timestamp);
                event.status = packet.data[0];
                event.data1 = packet.data[1];
                event.data2 = packet.data[2];
                HandleMidiEvent(&event);
            }
    }

    auto* transportNode = static_cast<AAX_IMIDINode*>(context->fields[kFieldTransport]);
    // Set again on every block; a missing node makes it null, and the transport queries then fall
    // back to neutral values.
    hostTransport = transportNode ? transportNode->GetTransport() : nullptr;

    const auto* length = static_cast<const int32_t*>(context->fields[kFieldBlockLength]);
    // Without a length field frames is 0, so nothing renders, though the connections below are
    // still updated.
    const int frames = length ? *length : 0;

    // Slots beyond the host's channel counts are marked unconnected for this block.
    ConnectInputs(0, nIn, true);
    ConnectInputs(nIn, InputCount() - nIn, false);
    ConnectOutputs(0, nOut, true);
    ConnectOutputs(nOut, OutputCount() - nOut, false);

    auto** inputs = static_cast<float**>(context->fields[kFieldAudioIn]);
    auto** outputs = static_cast<float**>(context->fields[kFieldAudioOut]);
    // A block longer than the block size runs in slices of that size.
    const int block = BlockSize();
    // A block size of zero or less would never advance the loop below, so the block is skipped.
    if (block <= 0)
        return;
    // With 2500 frames and a block size of 1024, the slices are 1024 frames at 0, 1024 at 1024 and
    // 452 at 2048.
    for (int done = 0; done < frames; done += block)
        RenderSlice(inputs, outputs, nIn, nOut, done, std::min(block, frames - done), bypass);
}

void PluginAAX::RenderSlice(float** inputs, float** outputs, int nIn, int nOut, int offset, int frames,
                            bool bypass)
{
    // Buffer lists offset into the host's buffers; a missing list or entry stays missing
    // (silence in, nothing written out).
    for (int k = 0; k < nIn; ++k)
        sliceIn_.Get()[k] = inputs && inputs[k] ? inputs[k] + offset : nullptr;
    for (int k = 0; k < nOut; ++k)
        sliceOut_.Get()[k] = outputs && outputs[k] ? outputs[k] + offset : nullptr;
    // Every slot is bound; the ones beyond nIn and nOut were marked unconnected in
    // ProcessRenderContext.
    BindInputsFloat(0, InputCount(), inputs ? sliceIn_.Get() : nullptr, frames);
    BindOutputsFloat(0, OutputCount(), outputs ? sliceOut_.Get() : nullptr);
    // Bypass also binds the slice's buffers first, so BypassFloat sees the same buffers RunFloat
    // would.
    if (bypass)
        BypassFloat(frames);
    else
        RunFloat(frames);
}

// ---- Transport and host services ----

int PluginAAX::HostSamplePosition()
{
    int64_t samples = 0;
    if (hostTransport)
        hostTransport->GetCurrentNativeSampleLocation(&samples);
    // Only the low 32 bits survive: 5,000,000,000 samples reads as 705,032,704.
    return static_cast<int>(static_cast<uint32_t>(samples));
}

double PluginAAX::HostTempo()
{
    double tempo = kNeutralTempo;
    if (hostTransport)
        hostTransport->GetCurrentTempo(&tempo);
    return tempo;
}

void PluginAAX::HostTimeSignature(int* numerator, int* denominator)
{
    int32_t num = kNeutralMeter;
    int32_t den = kNeutralMeter;
    if (hostTransport)
        hostTransport->GetCurrentMeter(&num, &den);
    // Each out pointer may be null, and each is written only when it is given.
    if (numerator)
        *numerator = num;
    if (denominator)
        *denominator = den;
}

void PluginAAX::HostTransport(TransportInfo* info)
{
    if (!info)
        return;
    double tempo = kNeutralTempo;
    bool playing = false;
    int32_t num = kNeutralMeter;
    int32_t den = kNeutralMeter;
    int64_t ticks = 0;
    int64_t samples = 0;
    bool looping = false;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    if (hostTransport)
    {
        hostTransport->GetCurrentTempo(&tempo);
        hostTransport->IsTransportPlaying(&playing);
        hostTransport->GetCurrentMeter(&num, &den);
        hostTransport->GetCurrentTickPosition(&ticks);
        hostTransport->GetCurrentNativeSampleLocation(&samples);
        hostTransport->GetCurrentLoopPosition(&looping, &loopStart, &loopEnd);
    }
    info->tempo = tempo;
    info->playing = playing;
    info->numerator = num;
    info->denominator = den;
    // A position of 1,920,000 ticks becomes 2.0 quarter notes.
    info->ppqPos = TicksToQuarterNotes(ticks);
    // Keeps the full 64-bit position as a double, where HostSamplePosition keeps only 32 bits.
    info->samplePos = static_cast<double>(samples);
    info->cycling = looping;
    info->cycleStart = TicksToQuarterNotes(loopStart);
    info->cycleEnd = TicksToQuarterNotes(loopEnd);
}

void PluginAAX::ResizeEditor(int width, int height)
{
    Graphics* editor = Editor();
    // With no view container there is nothing to resize, and EditorResized is not called either.
    if (!editor || !editor->hostViewContainer)
        return;
    AAX_Point size;
    // AAX_Point holds vert before horz, so the height goes into vert.
    size.vert = static_cast<float>(height);
    size.horz = static_cast<float>(width);
    // The editor stores the container untyped; it is cast back to its interface here.
    static_cast<AAX_IViewContainer*>(editor->hostViewContainer)->SetViewSize(size);
    EditorResized();
}

void PluginAAX::SetLatencySamples(int frames)
{
    // The host is told first, then the core records the new latency; without a controller only the
    // core changes.
    if (AAX_IController* controller = Controller())
        controller->SetSignalLatency(frames);
    PluginBase::SetLatencySamples(frames);
}

bool PluginAAX::SendMidiToHost(const MidiEvent*)
{
    // MIDI output never reaches the host: every event answers false.
    return false;
}

void PluginAAX::MarkStateChanged()
{
    // Lets the core's own state changes raise the same counter that host updates and chunk
    // restores raise.
    ++changeCounter;
}
