// The LV2 UI in a host of our own built on suil, on the display named by DISPLAY: opening
// and closing, port events moving the controls, the editor's edits reaching the host with
// touch gestures around them, and a screenshot of the editor in the host's window.

#include <gtest/gtest.h>

#include "formats/lv2/PluginLV2.h"
#include "formats/lv2/tests/Lv2TestHost.h"
#include "graphics/tests/X11ResourceCount.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fontconfig/fontconfig.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <png.h>
#include <suil/suil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The editor's size in pixels; the host window and every pixel read use it, and the editor asks
// the host for exactly this size.
constexpr int kWidth = 224;
constexpr int kHeight = 434;
// Stereo control ports: Gain, Frequency, Amplitude, Mix.
constexpr uint32_t kGainPort = 4;
// With two audio inputs and two outputs on ports 0 to 3, the controls start at port 4, so
// Amplitude is 6.
constexpr uint32_t kAmplitudePort = 6;

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// What the UI asked of the host, in order: "write PORT VALUE", "touch PORT 1|0", "resize W H".
struct HostLog
{
    std::vector<std::string> entries;
    // Pairs each written port with its value, which entries leave out.
    std::vector<std::pair<uint32_t, float>> writes;
};

// Fixture with an X display, a parent window, a suil host and one stereo instance; ui holds the
// editor under test so TearDown frees it even when a test stops early.
struct UiHost : ::testing::Test
{
    void SetUp() override
    {
        // fontconfig stays loaded for the whole test, as in hosts that draw text themselves:
        // its process-wide tables are then still reachable after the plug-in library (the
        // only other user) is unloaded, and leak checking does not report them.
        ASSERT_GT(FcGetVersion(), 0);
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            GTEST_SKIP() << "no X display (DISPLAY is not set)";
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        parent =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0x202020);
        XMapWindow(display, parent);
        XSync(display, False);
        suilHost = suil_host_new(Write, nullptr, nullptr, nullptr);
        instance = std::make_unique<Lv2TestInstance>(lv2, kLv2StereoUri);
        ASSERT_TRUE(instance->Ok());
    }

    void TearDown() override
    {
        // The editor goes before the plug-in instance it reaches through instance-access, and the
        // window it sits in goes last.
        if (ui)
            suil_instance_free(ui);
        instance.reset();
        if (suilHost)
            suil_host_free(suilHost);
        if (display)
        {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    SuilInstance* Open(Lv2TestInstance& inst)
    {
        // The feature structs are fixture members so they live as long as the fixture, though the
        // array pointing at them is local.
        instanceAccess = {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(inst.Instance())};
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
        // Resize and touch requests both go to log.
        resize = {&log, Resize};
        resizeFeature = {LV2_UI__resize, &resize};
        touch = {&log, Touch};
        touchFeature = {LV2_UI__touch, &touch};
        mapFeature = {LV2_URID__map, lv2.Map()};
        const LV2_Feature* features[] = {&instanceAccess, &parentFeature, &resizeFeature,
                                         &touchFeature,   &mapFeature,    nullptr};
        const std::string binary = std::string(GROVANE_LV2_BUNDLE) + "/Grovane.so";
        // The controller handed to suil is log, which Write receives.
        return suil_instance_new(suilHost, &log, LV2_UI__X11UI, kLv2StereoUri, kLv2UiUri, LV2_UI__X11UI,
                                 GROVANE_LV2_BUNDLE "/", binary.c_str(), features);
    }

    void Idle(SuilInstance* which)
    {
        const auto* idle = static_cast<const LV2UI_Idle_Interface*>(
            suil_instance_extension_data(which, LV2_UI__idleInterface));
        ASSERT_NE(idle, nullptr);
        // An idle result of 0 is the LV2 UI sign that the editor is still open.
        EXPECT_EQ(idle->idle(suil_instance_get_handle(which)), 0);
    }

    // The window's pixels as 0xRRGGBB.
    std::vector<uint32_t> Pixels(Window window)
    {
        XSync(display, False);
        // An empty vector means the read failed; otherwise the pixels come row by row from the
        // window's top-left corner.
        XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        std::vector<uint32_t> pixels;
        if (!image)
            return pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return pixels;
    }

    static void Write(SuilController controller, uint32_t port, uint32_t size, uint32_t format,
                      const void* buffer)
    {
        auto* log = static_cast<HostLog*>(controller);
        // Only format 0, a single float value, is logged; other protocols are dropped.
        if (format != 0 || size != sizeof(float))
            return;
        const float v = *static_cast<const float*>(buffer);
        log->writes.emplace_back(port, v);
        log->entries.push_back("write " + std::to_string(port));
    }
    static int Resize(LV2UI_Feature_Handle handle, int width, int height)
    {
        static_cast<HostLog*>(handle)->entries.push_back("resize " + std::to_string(width) + " " +
                                                         std::to_string(height));
        // Returning 0 accepts the size.
        return 0;
    }
    static void Touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
    {
        static_cast<HostLog*>(handle)->entries.push_back("touch " + std::to_string(port) +
                                                         (grabbed ? " 1" : " 0"));
    }

    Display* display = nullptr;
    Window parent = 0;
    Lv2TestHost lv2;
    std::unique_ptr<Lv2TestInstance> instance;
    SuilHost* suilHost = nullptr;
    SuilInstance* ui = nullptr;
    HostLog log;
    LV2_Feature instanceAccess{}, parentFeature{}, resizeFeature{}, touchFeature{}, mapFeature{};
    LV2UI_Resize resize{};
    LV2UI_Touch touch{};
};

TEST_F(UiHost, OpenedAndClosedTwentyTimesLeavesNoXResources)
{
    // Counting needs the X-Resource extension; without it the test is skipped.
    if (!HasXResource(display))
        GTEST_SKIP() << "the X server has no X-Resource extension";
    const ServerResources before = CountResources(display);
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        ui = Open(*instance);
        ASSERT_NE(ui, nullptr) << cycle;
        Idle(ui);
        // Every fifth cycle (0, 5, 10, 15) waits 60 ms, so some editors close right after opening
        // and some after time to draw.
        Sleep(cycle % 5 == 0 ? 60 : 0);
        const ServerResources open = CountResources(display);
        // An open editor adds one client connection and one window to the server; after freeing,
        // every count must be back to the starting one.
        EXPECT_EQ(open.clients, before.clients + 1) << cycle;
        EXPECT_EQ(open.windows, before.windows + 1) << cycle;
        suil_instance_free(ui);
        ui = nullptr;
        EXPECT_EQ(CountResources(display), before) << cycle;
    }
    // The editor asked the host for its size each time.
    EXPECT_NE(std::find(log.entries.begin(), log.entries.end(), "resize 224 434"), log.entries.end());
}

TEST_F(UiHost, OneUiPerInstance)
{
    ui = Open(*instance);
    ASSERT_NE(ui, nullptr);
    SuilInstance* second = Open(*instance);
    // A second editor on the same instance is refused; if one is returned anyway it is freed here,
    // because TearDown frees only ui.
    EXPECT_EQ(second, nullptr);
    if (second)
        suil_instance_free(second);
}

TEST_F(UiHost, PortEventsMoveTheControls)
{
    ui = Open(*instance);
    ASSERT_NE(ui, nullptr);
    const Window editor = reinterpret_cast<Window>(suil_instance_get_widget(ui));
    // The 300 ms waits give the editor time to draw before the pixels are read.
    Sleep(300);
    const std::vector<uint32_t> atDefaults = Pixels(editor);
    const float top = 36.0f;
    // Gain at +36 dB is the value the second half of the test compares against.
    suil_instance_port_event(ui, kGainPort, sizeof(float), 0, &top);
    Sleep(300);
    const std::vector<uint32_t> moved = Pixels(editor);
    ASSERT_EQ(moved.size(), atDefaults.size());
    EXPECT_NE(moved, atDefaults);
    suil_instance_free(ui);
    ui = nullptr;

    // The same picture as an editor whose plug-in took +36 dB from its control port.
    Lv2TestInstance other(lv2, kLv2StereoUri);
    other.ControlValue(Lv2TestInstance::kGain) = top;
    // One 64-frame block lets the plug-in take the control value before an editor opens on it.
    other.Process(std::vector<std::vector<float>>(2, std::vector<float>(64, 0.0f)), {64});
    ui = Open(other);
    ASSERT_NE(ui, nullptr);
    Sleep(300);
    // The new editor must start at the value the plug-in took, drawn exactly as the port event
    // drew it.
    EXPECT_EQ(Pixels(reinterpret_cast<Window>(suil_instance_get_widget(ui))), moved);
    suil_instance_free(ui);
    ui = nullptr;
}

// State restored while the editor is open moves its controls, and the host learns the
// restored values at the next idle call.
TEST_F(UiHost, RestoredStateMovesTheEditorAndReachesTheHost)
{
    instance->Process(std::vector<std::vector<float>>(2, std::vector<float>(64, 0.0f)), {64});
    ui = Open(*instance);
    ASSERT_NE(ui, nullptr);
    const Window editor = reinterpret_cast<Window>(suil_instance_get_widget(ui));
    Idle(ui);
    Sleep(300);
    const std::vector<uint32_t> atDefaults = Pixels(editor);
    // Clearing the log drops what the first idle reported, so only the restore's effect is
    // counted.
    log = {};

    // Static, so the local struct's static Get can return its address; four doubles make a 32-byte
    // chunk.
    static const double values[4] = {36.0, 80.0, 1.5, 100.0}; // Gain +36 dB, the rest defaults
    struct Retrieve
    {
        LV2_URID key, chunk;
        static const void* Get(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                               uint32_t* flags)
        {
            const auto* r = static_cast<const Retrieve*>(handle);
            // Any key other than the plug-in's state key gets null.
            if (key != r->key)
                return nullptr;
            *size = sizeof values;
            *type = r->chunk;
            *flags = LV2_STATE_IS_POD;
            return values;
        }
    } retrieve{lv2.Urid(kLv2StateKeyUri), lv2.Urid(LV2_ATOM__Chunk)};
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance->Instance(), LV2_STATE__interface));
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(
        state->restore(lilv_instance_get_handle(instance->Instance()), Retrieve::Get, &retrieve, 0, nullptr),
        LV2_STATE_SUCCESS);
    Sleep(300);
    EXPECT_NE(Pixels(editor), atDefaults);
    Idle(ui);
    // Only Gain differs from the defaults, so exactly one write, Gain at 36, reaches the host.
    ASSERT_EQ(log.writes.size(), 1u);
    EXPECT_EQ(log.writes[0], std::make_pair(kGainPort, 36.0f));
    // The same picture as a port event to +36 dB gives.
    suil_instance_free(ui);
    ui = nullptr;
    Lv2TestInstance other(lv2, kLv2StereoUri);
    other.Process(std::vector<std::vector<float>>(2, std::vector<float>(64, 0.0f)), {64});
    SuilInstance* second = Open(other);
    ASSERT_NE(second, nullptr);
    const float top = 36.0f;
    suil_instance_port_event(second, kGainPort, sizeof(float), 0, &top);
    Sleep(300);
    const std::vector<uint32_t> byPort = Pixels(reinterpret_cast<Window>(suil_instance_get_widget(second)));
    // second is freed here because TearDown frees only ui.
    suil_instance_free(second);
    // Reopening on the restored instance must draw the same picture as the port event gave.
    ui = Open(*instance);
    ASSERT_NE(ui, nullptr);
    Sleep(300);
    EXPECT_EQ(Pixels(reinterpret_cast<Window>(suil_instance_get_widget(ui))), byPort);
}

TEST_F(UiHost, EditsReachTheHostBetweenTouches)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        GTEST_SKIP() << "the X server has no XTEST extension";
    instance->Process(std::vector<std::vector<float>>(2, std::vector<float>(64, 0.0f)), {64});
    ui = Open(*instance);
    ASSERT_NE(ui, nullptr);
    // Raised so the faked pointer events land on this window.
    XRaiseWindow(display, parent);
    Sleep(300);
    Idle(ui);
    log = {};
    // Drag the Amplitude knob upwards.
    XTestFakeMotionEvent(display, -1, 36, 62, CurrentTime);
    XSync(display, False);
    Sleep(100);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    Sleep(100);
    // Ten moves of 4 pixels each, y from 58 up to 22, 30 ms apart.
    for (int y = 58; y >= 22; y -= 4)
    {
        XTestFakeMotionEvent(display, -1, 36, y, CurrentTime);
        XSync(display, False);
        Sleep(30);
    }
    Sleep(100);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    Sleep(200);
    Idle(ui);
    // However many moves there are, the host sees one grab, one write and one release, in that
    // order.
    const std::vector<std::string> expected = {"touch 6 1", "write 6", "touch 6 0"};
    EXPECT_EQ(log.entries, expected);
    ASSERT_EQ(log.writes.size(), 1u);
    EXPECT_EQ(log.writes[0].first, kAmplitudePort);
    // Dragging upwards raises Amplitude above its 1.5 default, to at most 10.
    EXPECT_GT(log.writes[0].second, 1.5f);
    EXPECT_LE(log.writes[0].second, 10.0f);
    // Nothing more to tell the host while nothing changes.
    log = {};
    Idle(ui);
    EXPECT_TRUE(log.entries.empty());
}

// The editor in the host's window, written as a PNG for looking at.
TEST_F(UiHost, Screenshot)
{
    // Non-default Frequency and Amplitude, taken by one block, so the shot shows moved controls.
    instance->ControlValue(Lv2TestInstance::kFrequency) = 120.0f;
    instance->ControlValue(Lv2TestInstance::kAmplitude) = 4.0f;
    instance->Process(std::vector<std::vector<float>>(2, std::vector<float>(64, 0.0f)), {64});
    ui = Open(*instance);
    ASSERT_NE(ui, nullptr);
    Sleep(400);
    // The parent is read rather than the editor, so the shot shows the editor as placed in the
    // host's window.
    const std::vector<uint32_t> pixels = Pixels(parent);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    std::vector<uint8_t> rgb;
    for (uint32_t p : pixels)
    {
        // Splits 0xRRGGBB into R, G and B bytes; each cast keeps the low byte.
        rgb.push_back(static_cast<uint8_t>(p >> 16));
        rgb.push_back(static_cast<uint8_t>(p >> 8));
        rgb.push_back(static_cast<uint8_t>(p));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    // The row stride is kWidth * 3 bytes; libpng's simplified writer returns nonzero on success.
    EXPECT_NE(png_image_write_to_file(&image, GROVANE_LV2_SCREENSHOT, 0, rgb.data(), kWidth * 3, nullptr), 0);
}

} // namespace
