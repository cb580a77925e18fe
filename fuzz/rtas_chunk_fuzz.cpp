// Drives one Grovane RTAS process with operations decoded from arbitrary bytes, as the
// library hands host requests over: set-chunk and compare-chunk records whose size field
// and data are fuzzed (the size never claims more bytes than the record holds, as a host
// allocates them), host control changes with any index and value, side-chain switches and
// renders of any frame count. Every parameter must stay a finite number within its range,
// and every control value within its control's range.
//
// One process of each input layout (mono, stereo) serves every input; before each input it
// goes back to no side chain and the chunk it had when new, which must then read back byte
// for byte. An input whose first byte asks for it (see WantsNewInstance) gets a new one.
// Rendering is bounded to kFrameBudget frames per input.

#include "core/PluginParam.h"
#include "formats/rtas/PluginProcess.h"
#include "formats/rtas/PluginRTAS.h"
#include "fuzz/FuzzBytes.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

void Fail(const char* what, int index)
{
    std::fprintf(stderr, "rtas_chunk_fuzz: %s (%d)\n", what, index);
    std::abort();
}

void Check(PluginProcessRTAS& process)
{
    PluginRTAS* plug = process.OwnedPlugIn();
    for (int i = 0; i < plug->ParamCount(); ++i)
    {
        const PluginParam* p = plug->ParamAt(i);
        if (!std::isfinite(p->Value()) || p->Value() < p->Min() || p->Value() > p->Max())
            Fail("parameter not a finite value within its range", i);
    }
    for (int c = 1; c <= process.ControlCount(); ++c)
    {
        const CPluginControl* control = process.Control(c);
        if (control->Value() < control->MinValue() || control->Value() > control->MaxValue())
            Fail("control value outside its range", c);
    }
}

constexpr int32_t kGrvn = 0x4772766E;
constexpr int kMaxFrames = 3000;
// Audio an input may render in all: many times the default quantum of 32 frames, so that
// renders run in slices.
constexpr int kFrameBudget = 512;

// The chunk as a host reads it back whole: it must fit the size announced.
std::vector<uint8_t> ReadChunk(PluginProcessRTAS& process)
{
    int32_t needed = 0;
    if (process.GetChunkSize(kGrvn, &needed) != 0 || needed != 88)
        Fail("chunk size", needed);
    std::vector<uint8_t> bytes(static_cast<size_t>(needed));
    reinterpret_cast<RtasChunkRecord*>(bytes.data())->size = needed;
    if (process.GetChunk(kGrvn, reinterpret_cast<RtasChunkRecord*>(bytes.data())) != 0)
        Fail("chunk read", needed);
    return bytes;
}

class Instance
{
public:
    explicit Instance(int inputs) : inputs_(inputs) { Open(); }
    PluginProcessRTAS& Process() { return *process_; }
    void Renew() { Open(); }
    void Reset()
    {
        process_->DisconnectSidechain();
        if (ReadChunk(*process_) == chunk_)
            return;
        process_->SetChunk(kGrvn, reinterpret_cast<const RtasChunkRecord*>(chunk_.data()));
        if (ReadChunk(*process_) != chunk_)
            Fail("the chunk a new process saves does not restore it", 0);
    }

private:
    void Open()
    {
        process_.reset();
        process_ = std::make_unique<PluginProcessRTAS>(kGrvn);
        process_->SetUp(inputs_, 2, 44100, 1);
        process_->EffectInit();
        chunk_ = ReadChunk(*process_);
    }
    int inputs_;
    std::unique_ptr<PluginProcessRTAS> process_;
    std::vector<uint8_t> chunk_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static Instance instances[] = {Instance(1), Instance(2)};
    FuzzBytes in(data, size);
    const bool renew = in.WantsNewInstance();
    Instance& instance = instances[in.U8() & 1];
    if (renew)
        instance.Renew();
    else
        instance.Reset();
    PluginProcessRTAS& process = instance.Process();
    int framesLeft = kFrameBudget;
    // Three inputs and one output for both channels, filled once: renders write only the
    // output.
    static std::vector<float> buffers[4] = {
        std::vector<float>(kMaxFrames, 0.25f), std::vector<float>(kMaxFrames, 0.25f),
        std::vector<float>(kMaxFrames, 0.25f), std::vector<float>(kMaxFrames, 0.25f)};
    float* inputs[] = {buffers[0].data(), buffers[1].data(), buffers[2].data()};
    float* outputs[] = {buffers[3].data(), buffers[3].data()};

    for (int step = 0; step < 64 && !in.Empty(); ++step)
    {
        switch (in.U8() % 6)
        {
        case 0:
        case 1:
        {
            // A chunk record: claimed size, chunk ID choice, then the data.
            const int32_t claimed = in.I32();
            const bool rightId = in.U8() & 1;
            const std::vector<uint8_t> body = in.Take(in.U8() * 2u);
            std::vector<uint8_t> bytes(sizeof(RtasChunkRecord) + body.size());
            if (!body.empty())
                std::memcpy(bytes.data() + sizeof(RtasChunkRecord), body.data(), body.size());
            auto* record = reinterpret_cast<RtasChunkRecord*>(bytes.data());
            const int32_t actual = static_cast<int32_t>(bytes.size());
            record->size = claimed > actual ? actual : claimed;
            record->chunkId = rightId ? kGrvn : claimed;
            int32_t equal = 0;
            process.SetChunk(rightId ? kGrvn : claimed, record);
            process.CompareActiveChunk(record, &equal);
            break;
        }
        case 2:
            process.HostSetControlValue(static_cast<int8_t>(in.U8()), in.I32());
            break;
        case 3:
            if (in.U8() & 1)
                process.ConnectSidechain();
            else
                process.DisconnectSidechain();
            break;
        case 4:
        {
            const int32_t frames = static_cast<int16_t>(in.I32()) % kMaxFrames;
            const bool withInputs = in.U8() & 1;
            if (frames > framesLeft)
                break;
            framesLeft -= frames > 0 ? frames : 0;
            process.RenderAudio(withInputs ? inputs : nullptr, outputs, frames);
            break;
        }
        case 5:
            (void)ReadChunk(process);
            break;
        }
        Check(process);
    }
    return 0;
}
