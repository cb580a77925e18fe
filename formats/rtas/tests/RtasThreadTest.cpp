// Host threads at once on one RTAS process: the real-time thread rendering blocks of any
// length while the user-interface thread changes controls, reads and restores chunks and
// switches the side chain and bypass, and a third thread plays the editor (parameter
// drags, program changes). Under the thread sanitizer this shows the instance lock and
// the library's atomics cover every shared path; in any build, that nothing deadlocks and
// every parameter stays in range.
#include "core/PluginParam.h"
#include "formats/rtas/PluginProcess.h"
#include "formats/rtas/PluginRTAS.h"
#include "formats/rtas/host/HostDlls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{

std::atomic<int> gNotes{0};

void CountNote(void*, int32_t, int32_t, int32_t)
{
    gNotes.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

TEST(RtasThreads, RenderControlsChunksAndEditorAtOnce)
{
    DAEStandInConfigure(0x0A05, 1, 256);
    PluginProcessRTAS process(0x4772766E);
    process.SetUp(2, 2, 48000, 7);
    process.EffectInit();
    process.SetNotifier(CountNote, nullptr);
    PluginRTAS* plug = process.OwnedPlugIn();
    ASSERT_NE(plug, nullptr);

    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            std::vector<float> l(1100, 0.5f), r(1100, -0.5f), outL(1100), outR(1100), side(1100, 0.1f);
            float* in[] = {l.data(), r.data(), side.data()};
            float* out[] = {outL.data(), outR.data()};
            int frames = 1;
            while (!done.load())
            {
                process.RenderAudio(in, out, frames);
                frames = frames % 997 + 31; // 1 to 1027 frames
            }
        });
    std::thread editor(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                const int p = i % 4;
                plug->HostBeginParamEdit(p);
                plug->SetParameterFromGUI(p, (i % 101) / 100.0);
                plug->HostEndParamEdit(p);
                if (i % 250 == 0)
                    plug->HostProgramChanged();
            }
        });

    std::mt19937 random(5);
    std::vector<unsigned char> record(88);
    for (int i = 0; i < 3000; ++i)
    {
        switch (random() % 5)
        {
        case 0:
            process.HostSetControlValue(static_cast<int32_t>(random() % 7), static_cast<int32_t>(random()));
            break;
        case 1:
        {
            auto* r = reinterpret_cast<RtasChunkRecord*>(record.data());
            r->size = 88;
            r->chunkId = 0x4772766E;
            if (process.GetChunk(0x4772766E, r) == 0)
                process.SetChunk(0x4772766E, r);
            break;
        }
        case 2:
            if (random() & 1)
                process.ConnectSidechain();
            else
                process.DisconnectSidechain();
            break;
        case 3:
            process.HostSetControlValue(1, static_cast<int32_t>(random() & 1));
            break;
        default:
        {
            int32_t equal = 0;
            process.CompareActiveChunk(reinterpret_cast<RtasChunkRecord*>(record.data()), &equal);
        }
        }
    }
    editor.join();
    done.store(true);
    audio.join();

    for (int i = 0; i < plug->ParamCount(); ++i)
    {
        const PluginParam* p = plug->ParamAt(i);
        EXPECT_TRUE(p->Value() >= p->Min() && p->Value() <= p->Max()) << i;
    }
    EXPECT_GT(gNotes.load(), 0);
}
