// Grovane-AAX's editor view in a real window, the library loaded as a host loads it and
// called through its exports only: the editor object from the registered factory opening,
// idling and closing in a host window, a drag in that window that changes nothing in the
// effect until the host echoes it, and the library's object count back at 0.

#include "tools/AAXHost.h"
#include "HostWindow.h"
#include "raster/SysBitmap.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 224;
constexpr int kHeight = 434;
constexpr double kFirstOutputs[] = {0.9961827502081985, 0.9885129290121634, 0.9807732305791512};

std::vector<HWND> EditorWindowsIn(HostWindow& host)
{
    std::vector<HWND> windows;
    for (void* w : host.EditorWindows())
        windows.push_back(static_cast<HWND>(w));
    return windows;
}

// The window's pixels as 0x00RRGGBB, rows top to bottom; empty when they cannot be read.
std::vector<uint32_t> Capture(HWND window)
{
    std::vector<uint32_t> pixels;
    SysBitmap copy;
    if (!copy.CopyFromWindow(window, kWidth, kHeight))
        return pixels;
    pixels.reserve(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels.push_back(copy.PixelData()[size_t(y) * size_t(copy.RowStride()) + size_t(x)] & 0x00FFFFFF);
    return pixels;
}

// Pixels of [x0, x1) x [y0, y1) that differ between two captures.
int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0, int x1,
                    int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += a[size_t(y) * kWidth + size_t(x)] != b[size_t(y) * kWidth + size_t(x)];
    return n;
}

// A capture as a binary PPM, for a person to look at.
void SavePpm(const std::vector<uint32_t>& pixels, const char* path)
{
    if (FILE* f = std::fopen(path, "wb"))
    {
        std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
        for (uint32_t v : pixels)
        {
            const unsigned char rgb[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }
}

// A left-button drag inside window, in its pixels, as the window receives a user's.
void Drag(HWND window, int x0, int y0, int x1, int y1)
{
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x0, y0));
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i)
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON,
                     MAKELPARAM(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
}

class AAXEditorWin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        library = AAXLibrary::Open(GROVANE_AAX_PATH, error);
        ASSERT_NE(library, nullptr) << error;
        ASSERT_EQ(library->Startup(), kAAXSuccess);
        IACFUnknown* definition = nullptr;
        ASSERT_EQ(library->Register(collection, &definition), kAAXSuccess);
        effect = collection.Effect();
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->components.size(), 2u);
        host = HostWindow::Create(kWidth, kHeight, error);
        ASSERT_NE(host, nullptr) << error;
        parent = static_cast<HWND>(host->Handle());
    }
    void TearDown() override
    {
        host.reset();
        if (library)
        {
            EXPECT_EQ(library->CanUnloadNow(), 0);
            EXPECT_EQ(library->Shutdown(), kAAXSuccess);
        }
    }

    std::unique_ptr<AAXLibrary> library;
    HostCollection collection;
    const HostEffect* effect = nullptr;
    std::unique_ptr<HostWindow> host;
    HWND parent = nullptr;
};

TEST_F(AAXEditorWin, OpenIdleCloseCyclesInTheHostsWindow)
{
    {
        HostInstance instance(*effect, *effect->components[1]);
        ASSERT_EQ(instance.Initialize(), kAAXSuccess);
        HostEditor editor(*effect, instance);
        ASSERT_TRUE(editor.Created());
        ASSERT_EQ(editor.Initialize(), kAAXSuccess);
        EXPECT_EQ(library->CanUnloadNow(), 2);
        const AAX_Point size = editor.ViewSize();
        EXPECT_EQ(size.horz, float(kWidth));
        EXPECT_EQ(size.vert, float(kHeight));

        for (int cycle = 0; cycle < 3; ++cycle)
        {
            ASSERT_EQ(editor.Open(parent), kAAXSuccess);
            const std::vector<HWND> windows = EditorWindowsIn(*host);
            ASSERT_EQ(windows.size(), 1u) << "cycle " << cycle;
            RECT client{};
            GetClientRect(windows[0], &client);
            EXPECT_EQ(client.right - client.left, kWidth);
            EXPECT_EQ(client.bottom - client.top, kHeight);
            EXPECT_GT(host->Pump(150), 0) << "cycle " << cycle; // the editor's own redraw timer
            ASSERT_EQ(editor.Close(), kAAXSuccess);
            EXPECT_TRUE(EditorWindowsIn(*host).empty());
            EXPECT_FALSE(IsWindow(windows[0]));
        }

        // A second container without removing the first leaves one window.
        ASSERT_EQ(editor.Open(parent), kAAXSuccess);
        ASSERT_EQ(editor.Open(parent), kAAXSuccess);
        EXPECT_EQ(EditorWindowsIn(*host).size(), 1u);
        ASSERT_EQ(editor.Close(), kAAXSuccess);
        ASSERT_EQ(editor.Close(), kAAXSuccess); // nothing open: harmless
        EXPECT_TRUE(EditorWindowsIn(*host).empty());
        // A container without a native window opens nothing.
        ASSERT_EQ(editor.Open(nullptr), kAAXSuccess);
        EXPECT_TRUE(EditorWindowsIn(*host).empty());
        ASSERT_EQ(editor.Close(), kAAXSuccess);

        // A view still open when the host uninitialises the editor object is closed.
        ASSERT_EQ(editor.Open(parent), kAAXSuccess);
        ASSERT_EQ(EditorWindowsIn(*host).size(), 1u);
        editor.open = false;
        ASSERT_EQ(editor.gui->Uninitialize(), kAAXSuccess);
        EXPECT_TRUE(EditorWindowsIn(*host).empty());
    }
    EXPECT_EQ(library->CanUnloadNow(), 0);
}

TEST_F(AAXEditorWin, ADragInTheWindowReachesTheEffectOnlyThroughTheHost)
{
    HostInstance instance(*effect, *effect->components[1]);
    ASSERT_EQ(instance.Initialize(), kAAXSuccess);
    HostEditor editor(*effect, instance);
    ASSERT_EQ(editor.Initialize(), kAAXSuccess);
    ASSERT_EQ(editor.Open(parent), kAAXSuccess);
    const std::vector<HWND> windows = EditorWindowsIn(*host);
    ASSERT_EQ(windows.size(), 1u);
    HWND view = windows[0];
    host->Pump(150);
    const std::vector<uint32_t> opened = Capture(view);
    ASSERT_FALSE(opened.empty());
    SavePpm(opened, GROVANE_AAX_EDITOR_CAPTURE_DIR "/aax-editor-opened.ppm");

    // A host that does not answer: the Frequency knob (64 x 87 pixels at 12, 180)
    // dragged 40 pixels up.
    instance.automation.echoTo = nullptr;
    double before = 0.0;
    ASSERT_EQ(instance.parameters->GetParameterNormalizedValue("2", &before), kAAXSuccess);
    Drag(view, 44, 223, 44, 183);
    host->Pump(150);
    const auto& calls = instance.automation.calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, 'T');
    EXPECT_EQ(calls.front().id, "2");
    EXPECT_EQ(calls.back().kind, 'R');
    EXPECT_EQ(calls.back().id, "2");
    const AutomationCall set = calls[calls.size() - 2];
    ASSERT_EQ(set.kind, 'S');
    EXPECT_EQ(set.id, "2");
    EXPECT_GT(set.value, before);

    // Nothing changed in the effect: its parameter, its text and its sound are the
    // defaults' (the 80 Hz high-pass's first outputs for a constant 1.0).
    double now = 0.0;
    instance.parameters->GetParameterNormalizedValue("2", &now);
    EXPECT_EQ(now, before);
    char text[32] = {};
    instance.parameters->GetParameterValueString("2", text, sizeof text);
    EXPECT_STREQ(text, "80.00Hz");
    std::vector<float> inL(8, 1.0f), inR(8, 1.0f), outL(8), outR(8);
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    instance.Render(in, out, 8);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(outL[size_t(i)], static_cast<float>(kFirstOutputs[i])) << i;

    // The host echoes the request: now the effect has it.
    ASSERT_EQ(instance.parameters->UpdateParameterNormalizedValue("2", set.value, 0), kAAXSuccess);
    instance.parameters->GetParameterValueString("2", text, sizeof text);
    EXPECT_STRNE(text, "80.00Hz");
    instance.parameters->GetParameterNormalizedValue("2", &now);
    EXPECT_EQ(now, set.value);

    // A host value reaches the window through the view: the knob is redrawn.
    const std::vector<uint32_t> dragged = Capture(view);
    ASSERT_FALSE(dragged.empty());
    ASSERT_EQ(instance.parameters->UpdateParameterNormalizedValue("2", 0.0, 0), kAAXSuccess);
    host->Pump(150);
    const std::vector<uint32_t> moved = Capture(view);
    ASSERT_FALSE(moved.empty());
    SavePpm(moved, GROVANE_AAX_EDITOR_CAPTURE_DIR "/aax-editor-host-value.ppm");
    EXPECT_GT(DifferingPixels(dragged, moved, 12, 180, 76, 267), 50);
    // Away from the knob, its text and the meters nothing moved.
    EXPECT_EQ(DifferingPixels(dragged, moved, 180, 380, 224, 434), 0);

    ASSERT_EQ(editor.Close(), kAAXSuccess);
    EXPECT_TRUE(EditorWindowsIn(*host).empty());
}

} // namespace
