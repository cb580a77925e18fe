// The LV2 plug-in used from the threads a host uses at once: the audio thread running blocks
// with moving control ports, the UI thread saving and restoring state, sending port events
// and calling the UI's idle (with the editor's own thread drawing), for the thread sanitizer.

#include <gtest/gtest.h>

#include "formats/lv2/PluginLV2.h"
#include "formats/lv2/tests/Lv2TestHost.h"

#include <X11/Xlib.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Keeps the last property the plug-in saves, so the saved bytes can be edited and handed straight
// back to restore.
struct Chunk
{
    std::vector<uint8_t> bytes;
    LV2_URID key = 0, type = 0;

    // Each store overwrites the previous key, type and bytes.
    static LV2_State_Status Store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                  uint32_t type, uint32_t)
    {
        auto* c = static_cast<Chunk*>(handle);
        c->key = key;
        c->type = type;
        c->bytes.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        return LV2_STATE_SUCCESS;
    }
    static const void* Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                uint32_t* flags)
    {
        auto* c = static_cast<Chunk*>(handle);
        // Only the stored key is answered; any other key gets null.
        if (key != c->key)
            return nullptr;
        *size = c->bytes.size();
        *type = c->type;
        *flags = LV2_STATE_IS_POD;
        return c->bytes.data();
    }
};

// Counts each value the UI hands the host; the controller is the int passed to suil_instance_new.
void Write(SuilController controller, uint32_t, uint32_t, uint32_t, const void*)
{
    ++*static_cast<int*>(controller);
}

TEST(Lv2Threads, AudioStateAndUiAtOnce)
{
    Lv2TestHost host;
    Lv2TestInstance inst(host, kLv2StereoUri);
    ASSERT_TRUE(inst.Ok());
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(inst.Instance(), LV2_STATE__interface));
    ASSERT_NE(state, nullptr);
    LV2_Handle handle = lilv_instance_get_handle(inst.Instance());

    // The UI, where there is a display.
    Display* display = nullptr;
    Window parent = 0;
    SuilHost* suilHost = nullptr;
    SuilInstance* ui = nullptr;
    int writes = 0;
    const char* name = std::getenv("DISPLAY");
    LV2_Feature instanceAccess{LV2_INSTANCE_ACCESS_URI, handle};
    LV2_Feature parentFeature{LV2_UI__parent, nullptr};
    LV2_Feature mapFeature{LV2_URID__map, host.Map()};
    // The UI part runs only when DISPLAY names a display that opens; otherwise only the audio and
    // state threads are exercised.
    if (name && *name && (display = XOpenDisplay(nullptr)) != nullptr)
    {
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 224, 434, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        // The X11 window id travels as the parent feature's pointer value.
        parentFeature.data = reinterpret_cast<void*>(parent);
        const LV2_Feature* features[] = {&instanceAccess, &parentFeature, &mapFeature, nullptr};
        suilHost = suil_host_new(Write, nullptr, nullptr, nullptr);
        const std::string binary = std::string(GROVANE_LV2_BUNDLE) + "/Grovane.so";
        ui = suil_instance_new(suilHost, &writes, LV2_UI__X11UI, kLv2StereoUri, kLv2UiUri, LV2_UI__X11UI,
                               GROVANE_LV2_BUNDLE "/", binary.c_str(), features);
        ASSERT_NE(ui, nullptr);
    }
    const LV2UI_Idle_Interface* idle =
        ui ? static_cast<const LV2UI_Idle_Interface*>(suil_instance_extension_data(ui, LV2_UI__idleInterface))
           : nullptr;

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio(
        [&]
        {
            // Two channels of 300 frames, cut into 100, 37 and 163, so each pass runs three blocks
            // of uneven size.
            const std::vector<std::vector<float>> input = TestSignal(2, 300);
            for (int k = 0; !stop.load(); ++k)
            {
                // Gain sweeps -6 to 6 in steps of 1 and Frequency 50 to 650 in steps of 100 while
                // the other thread saves and restores.
                inst.ControlValue(Lv2TestInstance::kGain) = static_cast<float>(k % 13) - 6.0f;
                inst.ControlValue(Lv2TestInstance::kFrequency) = 50.0f + static_cast<float>(k % 7) * 100.0f;
                const auto out = inst.Process(input, {100, 37, 163});
                for (const auto& channel : out)
                    for (float v : channel)
                        if (!std::isfinite(v))
                            finite = false;
                ++blocks;
            }
        });

    for (int round = 0; round < 300; ++round)
    {
        Chunk chunk;
        ASSERT_EQ(state->save(handle, Chunk::Store, &chunk, LV2_STATE_IS_POD, nullptr), LV2_STATE_SUCCESS);
        // 32 bytes: four doubles, in the order Gain, Frequency, Amplitude, Mix, as in the values
        // the restore test hands the plug-in.
        ASSERT_EQ(chunk.bytes.size(), 32u);
        double mix = 5.0 * (round % 20);
        // Offset 24 is the fourth double, Mix; round 0 writes 0, round 19 writes 95, and the cycle
        // repeats.
        std::memcpy(chunk.bytes.data() + 24, &mix, sizeof mix);
        ASSERT_EQ(state->restore(handle, Chunk::Retrieve, &chunk, 0, nullptr), LV2_STATE_SUCCESS);
        if (ui)
        {
            const float amplitude = 1.0f + static_cast<float>(round % 9);
            // Port 6 is Amplitude; it cycles from 1 to 9 while restores and audio blocks run.
            suil_instance_port_event(ui, 6, sizeof(float), 0, &amplitude);
            // 0 from idle means the UI is still open.
            EXPECT_EQ(idle->idle(suil_instance_get_handle(ui)), 0);
        }
        // The 2 ms pause lets the audio thread run blocks between rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The audio thread checks stop only between passes, so join waits for the pass under way.
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_TRUE(finite.load());
    if (ui)
    {
        // Restored values the ports did not hold were handed to the host.
        EXPECT_GT(writes, 0);
        // The UI is freed before its suil host and before the window it was placed in.
        suil_instance_free(ui);
        suil_host_free(suilHost);
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
}

} // namespace
