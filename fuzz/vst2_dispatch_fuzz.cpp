// Drives one Grovane VST2 instance with operations decoded from arbitrary bytes: dispatcher
// calls with any opcode, index, value and float (with well-formed pointers where an opcode
// needs one, and fuzzed chunk bytes and texts), parameter calls, and the three process
// callbacks with blocks of up to four times the announced size. Every parameter must stay
// a finite number within its range.
//
// One instance serves every input (making one decodes the editor's artwork); before each
// input it is brought back to a fixed state: editor closed, suspended, 44.1 kHz, blocks of
// kLargestBlock, program 0 and the bank it had when new, which must then read back byte for byte.
// The first byte of an input asks for a new instance instead (see WantsNewInstance).
// Processing is bounded to kFrameBudget frames per input, so an input costs microseconds.

#include "effect/Grovane.h"
#include "fuzz/FuzzBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The largest block a run announces, and the frames an input may process in all (a block
// is up to four times the announced size).
constexpr int kLargestBlock = 128;
constexpr int kFrameBudget = 512;

VstIntPtr VSTCALLBACK Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* data, float)
{
    static VstTimeInfo time = {};
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        time.sampleRate = 44100.0;
        time.tempo = 120.0;
        time.flags = 0x3F02;
        return reinterpret_cast<VstIntPtr>(&time);
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(data), "Fuzz Host");
        return 1;
    default:
        return 0;
    }
}

PluginVST* Create(audioMasterCallback host)
{
    return new Grovane(host);
}

// Every parameter a finite value within its range; normalized reads too when asked (they
// take the instance lock and cost more, so they are made once per input).
void CheckParameters(PluginVST* plug, bool normalized)
{
    for (int i = 0; i < plug->ParamCount(); ++i)
    {
        const PluginParam* p = plug->ParamAt(i);
        const double v = p->Value();
        if (!std::isfinite(v) || v < p->Min() || v > p->Max())
            std::abort();
        if (!normalized)
            continue;
        const float n = plug->Effect()->getParameter(plug->Effect(), i);
        if (!(n >= 0.0f && n <= 1.0f))
            std::abort();
    }
}

void Dispatch(AEffect* effect, FuzzBytes& in, int& announcedBlock)
{
    const VstInt32 opcode = in.U8() % 80;
    if (opcode == effClose)
        return;
    const VstInt32 index = in.Index();
    VstIntPtr value = in.Index();
    const float opt = in.F32();
    char text[512] = {};
    void* pointer = nullptr;
    std::vector<uint8_t> bytes;
    VstSpeakerArrangement arrangements[2] = {};
    VstPinProperties pin = {};
    MidiKeyName key = {};
    VstMidiEvent midi = {};
    VstEvents events = {};
    void* data = text;

    switch (opcode)
    {
    case effSetProgramName:
    case effString2Parameter:
    case effCanDo:
    {
        bytes = in.Take(in.U8());
        if (!bytes.empty())
            std::memcpy(text, bytes.data(), std::min(bytes.size(), sizeof text - 1));
        break;
    }
    case effGetChunk:
    case effEditGetRect:
        data = &pointer;
        break;
    case effSetChunk:
        bytes = in.Take(in.U8() * 2u);
        value = (in.U8() & 1) ? static_cast<VstIntPtr>(bytes.size()) : in.Index();
        if (value > static_cast<VstIntPtr>(bytes.size()))
            value = static_cast<VstIntPtr>(bytes.size());
        data = bytes.empty() ? nullptr : bytes.data();
        break;
    case effSetBlockSize:
        value = (in.U8() & 1) ? in.Index() : static_cast<VstIntPtr>(in.U8()) * 16;
        // Blocks of at most kLargestBlock frames keep a run fast: slicing a block longer
        // than the announced size is the same code at any size, and the range checks are
        // exercised below 1.
        if (value >= 1 && value <= (1 << 20))
            announcedBlock = static_cast<int>(std::min<VstIntPtr>(value, kLargestBlock));
        if (value > kLargestBlock)
            value = kLargestBlock;
        break;
    case effSetSpeakerArrangement:
        arrangements[0].numChannels = in.Index();
        arrangements[1].numChannels = in.Index();
        value = reinterpret_cast<VstIntPtr>(&arrangements[0]);
        data = &arrangements[1];
        break;
    case effGetSpeakerArrangement:
        value = reinterpret_cast<VstIntPtr>(&pointer);
        data = &pointer;
        break;
    case effGetInputProperties:
    case effGetOutputProperties:
        data = &pin;
        break;
    case effGetMidiKeyName:
        data = &key;
        break;
    case effProcessEvents:
        midi.type = (in.U8() & 1) ? kVstMidiType : in.I32();
        midi.byteSize = sizeof midi;
        midi.deltaFrames = in.I32();
        events.numEvents = in.U8() % 3;
        events.events[0] = reinterpret_cast<VstEvent*>(&midi);
        events.events[1] = nullptr;
        data = &events;
        break;
    case effEditOpen:
        data = nullptr;
        break;
    default:
        if (in.U8() & 1)
            data = nullptr;
        break;
    }
    effect->dispatcher(effect, opcode, index, value, data, opt);
}

// One block of the chosen callback (0 replacing, 1 accumulating, 2 double), skipped once
// the input's frame budget is spent.
void Process(AEffect* effect, FuzzBytes& in, int announcedBlock, int kind, int& framesLeft)
{
    const int frames =
        static_cast<int>(in.U8() % 17) * announcedBlock / 4 + static_cast<int>(in.U8() % 3) - 1;
    const int n = frames > 0 ? frames : 1;
    const float sample = in.F32();
    if (n > framesLeft)
        return;
    framesLeft -= n;
    // Buffers of exactly n frames, so that the address sanitizer sees any access past
    // them. The replacing calls write their outputs without reading them, so those are
    // not cleared first; the accumulating call adds to them, so its outputs are.
    if (kind == 2)
    {
        std::vector<double> a(n, sample), b(n, -sample);
        std::unique_ptr<double[]> oa(new double[n]), ob(new double[n]);
        double* ins[] = {a.data(), b.data()};
        double* outs[] = {oa.get(), ob.get()};
        effect->processDoubleReplacing(effect, ins, outs, frames);
        return;
    }
    std::vector<float> a(n, sample), b(n, -sample);
    std::unique_ptr<float[]> oa(new float[n]), ob(new float[n]);
    float* ins[] = {a.data(), b.data()};
    float* outs[] = {oa.get(), ob.get()};
    if (kind != 0)
    {
        std::fill(oa.get(), oa.get() + n, 0.0f);
        std::fill(ob.get(), ob.get() + n, 0.0f);
    }
    if (kind == 0)
        effect->processReplacing(effect, ins, outs, frames);
    else
        effect->process(effect, ins, outs, frames);
}

std::vector<uint8_t> GetBank(AEffect* effect)
{
    void* chunk = nullptr;
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &chunk, 0.0f);
    if (size <= 0 || !chunk)
        std::abort();
    const auto* bytes = static_cast<const uint8_t*>(chunk);
    return std::vector<uint8_t>(bytes, bytes + size);
}

class Instance
{
public:
    Instance() { Open(); }
    ~Instance() { Close(); }
    AEffect* Effect() const { return effect_; }
    void Renew()
    {
        Close();
        Open();
    }
    void Reset()
    {
        // Each step only when the state differs: a restore costs more than most inputs.
        const PluginVST* plug = PluginVST::FromEffect(effect_);
        effect_->dispatcher(effect_, effEditClose, 0, 0, nullptr, 0.0f);
        effect_->dispatcher(effect_, effMainsChanged, 0, 0, nullptr, 0.0f);
        if (plug->SampleRate() != 44100.0)
            effect_->dispatcher(effect_, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        if (plug->BlockSize() != kLargestBlock)
            effect_->dispatcher(effect_, effSetBlockSize, 0, kLargestBlock, nullptr, 0.0f);
        if (plug->CurrentPreset() == 0 && GetBank(effect_) == bank_)
            return;
        effect_->dispatcher(effect_, effSetProgram, 0, 0, nullptr, 0.0f);
        effect_->dispatcher(effect_, effSetChunk, 0, static_cast<VstIntPtr>(bank_.size()), bank_.data(),
                            0.0f);
        if (GetBank(effect_) != bank_)
            std::abort(); // the bank a new instance saves does not restore it
    }

private:
    void Open()
    {
        effect_ = VstPluginEntry(Host, Create);
        if (!effect_)
            std::abort();
        bank_ = GetBank(effect_);
    }
    void Close()
    {
        if (effect_)
            effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
        effect_ = nullptr;
    }
    AEffect* effect_ = nullptr;
    std::vector<uint8_t> bank_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Instance instance;
    FuzzBytes in(data, size);
    in.Prepare(instance);
    AEffect* effect = instance.Effect();
    PluginVST* plug = PluginVST::FromEffect(effect);
    int announcedBlock = kLargestBlock;
    int framesLeft = kFrameBudget;
    for (int step = 0; step < 64 && !in.Empty(); ++step)
    {
        switch (in.U8() % 6)
        {
        case 0:
            Dispatch(effect, in, announcedBlock);
            break;
        case 1:
            effect->setParameter(effect, in.Index(), in.F32());
            break;
        case 2:
            (void)effect->getParameter(effect, in.Index());
            break;
        default:
            Process(effect, in, announcedBlock, in.U8() % 3, framesLeft);
            break;
        }
        CheckParameters(plug, false);
    }
    CheckParameters(plug, true);
    return 0;
}
