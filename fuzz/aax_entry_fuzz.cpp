// Drives one Grovane AAX instance through the host-facing calls that take host data, with
// operations decoded from arbitrary bytes: normalized value updates (any identifier text,
// any double), set, get, size and compare of chunks (any ID, any size field, fuzzed
// bytes), and render calls with any stem formats, block lengths up to twice the block
// size and missing buffers. Every parameter must stay a finite number within its range,
// and no render may write past the frames the host asked for.
//
// One instance serves every input (making one decodes the editor's artwork); before each
// input the host's stem formats go back to stereo and the instance back to the chunk it
// had when new, which must then read back byte for byte. An input whose first byte asks
// for it (see WantsNewInstance) gets a new instance. Rendering is bounded to kFrameBudget
// frames per input.

#include "effect/Grovane.h"
#include "fuzz/FuzzBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Audio an input may render in all: one block longer than the largest, so that the
// slicing of long blocks stays covered.
constexpr int kFrameBudget = PluginAAX::kMaxBlockSize + 16;
constexpr uint32_t kGrvn = 0x4772766E;
constexpr uint32_t kStereoStem = 0x00010002;

void Fail(const char* what, int index)
{
    std::fprintf(stderr, "aax_entry_fuzz: %s (%d)\n", what, index);
    std::abort();
}

struct Controller : AAX_IController
{
    AAX_Result GetSampleRate(float* rate) override
    {
        *rate = 44100.0f;
        return kAAXSuccess;
    }
    AAX_Result GetInputStemFormat(uint32_t* format) override
    {
        *format = inStem;
        return kAAXSuccess;
    }
    AAX_Result GetOutputStemFormat(uint32_t* format) override
    {
        *format = outStem;
        return kAAXSuccess;
    }
    AAX_Result SetSignalLatency(int32_t) override { return kAAXSuccess; }
    uint32_t inStem = kStereoStem;
    uint32_t outStem = kStereoStem;
};

// Echoes set requests back as value updates, as a host does.
struct Automation : AAX_IAutomationDelegate
{
    AAX_Result TouchParameter(const char*) override { return kAAXSuccess; }
    AAX_Result PostSetValueRequest(const char* id, double value) override
    {
        return echoTo ? echoTo->UpdateParameterNormalizedValue(id, value, 0) : kAAXSuccess;
    }
    AAX_Result ReleaseParameter(const char*) override { return kAAXSuccess; }
    AAX_IEffectParameters* echoTo = nullptr;
};

const char* const kIdentifiers[] = {"MasterBypassID", "1", "2", "3", "4", "0", "5", "", "-1", "2 "};

void CheckParameters(PluginAAX* plug)
{
    for (int i = 0; i < plug->ParamCount(); ++i)
    {
        const PluginParam* p = plug->ParamAt(i);
        const double v = p->Value();
        if (!std::isfinite(v) || v < p->Min() || v > p->Max())
            Fail("parameter not a finite value within its range", i);
    }
}

// A chunk record with room for n data bytes, 8-byte aligned.
AAX_SPlugInChunk* Record(std::vector<uint64_t>& storage, size_t n)
{
    storage.assign((kChunkHeaderBytes + n) / 8 + 2, 0);
    return reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
}

// The plug-in's chunk as a host reads it.
std::vector<uint8_t> ReadChunk(AAX_IEffectParameters* params)
{
    int32_t size = -1;
    if (params->GetChunkSize(kGrvn, &size) != kAAXSuccess || size <= 0 || size > 4096)
        Fail("chunk size", size);
    std::vector<uint64_t> storage;
    AAX_SPlugInChunk* record = Record(storage, static_cast<size_t>(size));
    if (params->GetChunk(kGrvn, record) != kAAXSuccess || record->size != size)
        Fail("get chunk", record->size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(record->data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

class Instance
{
public:
    Instance() { Open(); }
    ~Instance() { Close(); }
    PluginAAX* Plug() const { return plug_; }
    AAX_IEffectParameters* Params() const { return plug_->Parameters(); }
    Controller& HostController() { return controller_; }
    Automation& HostAutomation() { return automation_; }
    void Renew()
    {
        Close();
        Open();
    }
    void Reset()
    {
        controller_.inStem = controller_.outStem = kStereoStem;
        automation_.echoTo = nullptr;
        if (ReadChunk(Params()) == chunk_)
            return;
        std::vector<uint64_t> storage;
        AAX_SPlugInChunk* record = Record(storage, chunk_.size());
        record->size = static_cast<int32_t>(chunk_.size());
        record->chunkID = kGrvn;
        std::memcpy(record->data, chunk_.data(), chunk_.size());
        if (Params()->SetChunk(kGrvn, record) != kAAXSuccess || ReadChunk(Params()) != chunk_)
            Fail("the chunk a new instance saves does not restore it", 0);
    }

private:
    void Open()
    {
        controller_ = Controller();
        automation_ = Automation();
        plug_ = new Grovane(nullptr);
        Params()->Initialize(&controller_, &automation_);
        chunk_ = ReadChunk(Params());
    }
    void Close()
    {
        if (!plug_)
            return;
        Params()->Uninitialize();
        Params()->Release();
        plug_ = nullptr;
    }
    Controller controller_;
    Automation automation_;
    PluginAAX* plug_ = nullptr;
    std::vector<uint8_t> chunk_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    static Instance instance;
    FuzzBytes in(data, size);
    in.Prepare(instance);
    Controller& controller = instance.HostController();
    PluginAAX* plug = instance.Plug();
    AAX_IEffectParameters* params = instance.Params();
    instance.HostAutomation().echoTo = (in.U8() & 1) ? params : nullptr;
    void* self = static_cast<AAX_CPluginParameters*>(plug);
    std::vector<uint64_t> storage;
    const uint32_t grvn = kGrvn;
    int framesLeft = kFrameBudget;

    for (int step = 0; step < 64 && !in.Empty(); ++step)
    {
        switch (in.U8() % 6)
        {
        case 0:
        {
            const uint8_t pick = in.U8();
            std::string id;
            if (pick < 200)
                id = kIdentifiers[pick % 10];
            else
            {
                const std::vector<uint8_t> text = in.Take(in.U8() % 12);
                id.assign(text.begin(), text.end());
            }
            params->UpdateParameterNormalizedValue(id.c_str(), in.F64(), 0);
            break;
        }
        case 1:
        {
            const std::vector<uint8_t> bytes = in.Take(in.U8() % 64);
            AAX_SPlugInChunk* record = Record(storage, bytes.size());
            // The size field is the host's. The plug-in cannot check a size that is
            // plausible but larger than the record, so only sizes it must refuse are lies.
            const uint32_t claim = in.U32();
            record->size = static_cast<int32_t>(bytes.size());
            if ((claim & 1) &&
                (static_cast<int32_t>(claim) <= 0 || static_cast<int32_t>(claim) > PluginAAX::kMaxChunkBytes))
                record->size = static_cast<int32_t>(claim);
            record->chunkID = (in.U8() & 3) ? grvn : in.U32();
            if (!bytes.empty())
                std::memcpy(record->data, bytes.data(), bytes.size());
            params->SetChunk(record->chunkID, record);
            break;
        }
        case 2:
        {
            const std::vector<uint8_t> bytes = in.Take(in.U8() % 64);
            AAX_SPlugInChunk* record = Record(storage, bytes.size());
            record->size = static_cast<int32_t>(bytes.size());
            record->chunkID = (in.U8() & 3) ? grvn : in.U32();
            if (!bytes.empty())
                std::memcpy(record->data, bytes.data(), bytes.size());
            uint8_t equal = 2;
            params->CompareActiveChunk(record, &equal);
            if (equal > 1)
                Fail("compare answered no flag", equal);
            break;
        }
        case 3:
        {
            const uint32_t id = (in.U8() & 3) ? grvn : in.U32();
            int32_t chunkSize = -1;
            const AAX_Result r = params->GetChunkSize(id, &chunkSize);
            if (r == kAAXSuccess)
            {
                if (chunkSize != 32)
                    Fail("chunk size", chunkSize);
                AAX_SPlugInChunk* record = Record(storage, size_t(chunkSize));
                if (params->GetChunk(id, record) != kAAXSuccess || record->size != chunkSize)
                    Fail("get chunk", record->size);
            }
            uint32_t first = 0;
            params->GetChunkIDFromIndex(static_cast<int32_t>(in.U32() % 4), &first);
            break;
        }
        case 4:
        {
            controller.inStem = in.U32();
            controller.outStem = in.U32();
            int32_t frames = static_cast<int32_t>(in.U32() % (2 * PluginAAX::kMaxBlockSize + 16)) - 8;
            constexpr int channels = 8;
            const size_t n = frames > 0 ? static_cast<size_t>(frames) : 0;
            if (static_cast<int>(n) > framesLeft)
                break;
            framesLeft -= static_cast<int>(n);
            // Buffers of exactly n frames and one guard sample, so that the address
            // sanitizer sees any access further on: every input channel reads the same
            // one; each output has its own, of which the render writes the first n.
            std::unique_ptr<float[]> input(new float[n + 1]);
            std::fill_n(input.get(), n + 1, 0.25f);
            std::unique_ptr<float[]> outs[channels];
            float* inPtr[channels];
            float* outPtr[channels];
            const uint8_t missing = in.U8();
            for (int c = 0; c < channels; ++c)
            {
                outs[c].reset(new float[n + 1]);
                outs[c][n] = 7.0f;
                inPtr[c] = (missing >> c) & 1 ? nullptr : input.get();
                outPtr[c] = (missing >> (7 - c)) & 1 ? nullptr : outs[c].get();
            }
            AAXRenderContext context = {};
            const uint8_t flags = in.U8();
            context.fields[kFieldAudioIn] = (flags & 1) ? nullptr : inPtr;
            context.fields[kFieldAudioOut] = (flags & 2) ? nullptr : outPtr;
            context.fields[kFieldBlockLength] = (flags & 4) ? nullptr : &frames;
            context.fields[kFieldPrivate] = &self;
            AAXRenderContext* list[] = {&context};
            AAX_CPluginParameters::RenderProc(list, list + 1);
            for (int c = 0; c < channels; ++c)
                if (outs[c][n] != 7.0f)
                    Fail("render wrote past the block", c);
            break;
        }
        default:
        {
            TransportInfo info;
            plug->HostTransport(&info);
            if (!std::isfinite(info.tempo))
                Fail("tempo", 0);
            break;
        }
        }
        CheckParameters(plug);
    }
    return 0;
}
