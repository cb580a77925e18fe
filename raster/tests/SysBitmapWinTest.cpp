/*
 * Checks that a SysBitmap is a top-down 32-bit DIB that GDI and the raster code share. GDI draws
 * through its DeviceContext; FillRect, SetPixel, BitBlt and CopyFromWindow all land in PixelData
 * at RowStride pixels per row. Each test calls GdiFlush before reading pixels, so batched GDI
 * drawing has reached memory. Only the low 24 bits are compared, because the top byte of a
 * GDI-written pixel is not checked.
 */
#include "raster/BlendMode.h"
#include "raster/BlitBitmap.h"
#include "raster/FillBitmap.h"
#include "raster/MemBitmap.h"
#include "raster/SysBitmap.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace
{
constexpr PackedPixel kRgbMask = 0x00FFFFFFu;
constexpr PackedPixel kMarker = 0x00ABCDEFu;

// Covers every row's padding as well as its visible pixels, so later checks can tell whether
// anything wrote past Width.
void FillAll(RasterBitmap& b, PackedPixel p)
{
    for (int i = 0; i < b.RowStride() * b.Height(); ++i)
        b.PixelData()[i] = p;
}
} // namespace

TEST(SysBitmap, GdiDrawsIntoThePixelsAtTheRowStride)
{
    SysBitmap b(5, 3);
    ASSERT_NE(b.PixelData(), nullptr);
    ASSERT_NE(b.DeviceContext(), nullptr);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Height(), 3);
    // The row stride is rounded up to a multiple of four pixels: 5 becomes 8 here, 10 becomes 12
    // and 13 becomes 16 below.
    EXPECT_EQ(b.RowStride(), 8);
    // Top-down rows mean pixel (x, y) sits at index y * RowStride + x, which every loop here
    // relies on.
    EXPECT_FALSE(b.IsBottomUp());
    FillAll(b, kMarker);

    // A rectangle (1,1)-(4,3) in red 10, green 20, blue 30 and one pixel of pure red.
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    // GDI rectangles exclude their right and bottom edges, so this covers x 1 to 3 and y 1 to 2.
    const RECT rect{1, 1, 4, 3};
    ASSERT_NE(FillRect(b.DeviceContext(), &rect, brush), 0);
    DeleteObject(brush);
    SetPixel(b.DeviceContext(), 4, 0, RGB(255, 0, 0));
    GdiFlush();

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Padding columns 5 to 7 must keep the marker: GDI stays inside the 5-pixel width.
            PackedPixel expected = kMarker;
            if (x >= 1 && x < 4 && y >= 1)
                expected = 0x000A141Eu;
            if (x == 4 && y == 0)
                expected = 0x00FF0000u;
            EXPECT_EQ(b.PixelData()[y * 8 + x] & kRgbMask, expected) << x << "," << y;
        }
}

TEST(SysBitmap, BitBltCopiesThePixelsBetweenDeviceContexts)
{
    SysBitmap src(6, 4), dest(6, 4);
    MemBitmap art(6, 4);
    FillAll(art, 0xFF336699u);
    FillAll(dest, 0);
    // The fill reaches src through the raster blitter, not through GDI, so the BitBlt below also
    // checks that GDI sees what the raster code wrote.
    BlitBitmap(&src, &art, 0, 0, nullptr, 1.0f, BlendCopy);
    ASSERT_NE(BitBlt(dest.DeviceContext(), 2, 1, 3, 2, src.DeviceContext(), 0, 0, SRCCOPY), 0);
    GdiFlush();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            // The destination rectangle starts at (2, 1) and is 3 x 2 pixels, so x runs 2 to 4 and
            // y runs 1 to 2; everything else stays at the zero fill.
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(dest.PixelData()[y * dest.RowStride() + x] & kRgbMask, inside ? 0x336699u : 0u)
                << x << "," << y;
        }
}

// A window painted by its class brushes: a 40 x 30 top-level window in one colour with a
// 10 x 10 child at (20, 5) in another. The copy shows both, at the window's coordinates.
TEST(SysBitmap, CopyFromWindowReadsWhatTheScreenShowsChildrenIncluded)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HBRUSH parentBrush = CreateSolidBrush(RGB(12, 34, 56));
    HBRUSH childBrush = CreateSolidBrush(RGB(200, 100, 50));
    WNDCLASSA parentClass{};
    parentClass.lpfnWndProc = DefWindowProcA;
    parentClass.hInstance = instance;
    parentClass.hbrBackground = parentBrush;
    parentClass.lpszClassName = "SysBitmapTestParent";
    WNDCLASSA childClass = parentClass;
    childClass.hbrBackground = childBrush;
    childClass.lpszClassName = "SysBitmapTestChild";
    ASSERT_NE(RegisterClassA(&parentClass), 0);
    ASSERT_NE(RegisterClassA(&childClass), 0);
    // A topmost popup keeps other windows from covering the area that is read back from the
    // screen.
    HWND parent = CreateWindowExA(WS_EX_TOPMOST, "SysBitmapTestParent", "", WS_POPUP | WS_VISIBLE, 50, 50, 40,
                                  30, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(parent, nullptr);
    HWND child = CreateWindowExA(0, "SysBitmapTestChild", "", WS_CHILD | WS_VISIBLE, 20, 5, 10, 10, parent,
                                 nullptr, instance, nullptr);
    ASSERT_NE(child, nullptr);
    // Let the windows map and erase their backgrounds.
    for (int i = 0; i < 50; ++i)
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        // Pumping messages for about half a second lets both windows erase their backgrounds with
        // their class brushes before the copy.
        UpdateWindow(parent);
        Sleep(10);
    }

    SysBitmap copy;
    ASSERT_TRUE(copy.CopyFromWindow(parent, 40, 30));
    EXPECT_EQ(copy.Width(), 40);
    EXPECT_EQ(copy.Height(), 30);
    const auto at = [&](int x, int y) { return copy.PixelData()[y * copy.RowStride() + x] & kRgbMask; };
    // The parent brush RGB(12, 34, 56) reads back as 0x0C2238.
    EXPECT_EQ(at(0, 0), 0x0C2238u);
    EXPECT_EQ(at(39, 29), 0x0C2238u);
    // The child covers x 20 to 29 and y 5 to 14, so (19, 5) and (30, 14) sit just outside it, and
    // (20, 5) and (29, 14) are its corners.
    EXPECT_EQ(at(19, 5), 0x0C2238u);
    EXPECT_EQ(at(20, 5), 0xC86432u);
    EXPECT_EQ(at(29, 14), 0xC86432u);
    EXPECT_EQ(at(30, 14), 0x0C2238u);

    // No window, or no area, gives no copy (never the whole screen).
    EXPECT_FALSE(copy.CopyFromWindow(nullptr, 40, 30));
    // A zero width gives no copy, even with a valid window.
    EXPECT_FALSE(copy.CopyFromWindow(parent, 0, 30));

    // Destroying the parent also destroys its child, so both classes can be unregistered
    // afterwards.
    DestroyWindow(parent);
    UnregisterClassA("SysBitmapTestChild", instance);
    UnregisterClassA("SysBitmapTestParent", instance);
    DeleteObject(childBrush);
    DeleteObject(parentBrush);
}

TEST(SysBitmap, ShrinkKeepsTheDibAndGrowReplacesIt)
{
    SysBitmap b(10, 10);
    PackedPixel* const first = b.PixelData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(b.RowStride(), 12);
    // SetSize reports whether anything changed: the same size gives false.
    EXPECT_FALSE(b.SetSize(10, 10));

    EXPECT_TRUE(b.SetSize(3, 2));
    // Shrinking reuses the 10 x 10 DIB, keeping both its pixel pointer and its 12-pixel stride.
    EXPECT_EQ(b.PixelData(), first);
    EXPECT_EQ(b.RowStride(), 12);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);

    // Width 13 does not fit a 12-pixel stride, so a new DIB with stride 16 is made.
    EXPECT_TRUE(b.SetSize(13, 2));
    EXPECT_EQ(b.RowStride(), 16);
    ASSERT_NE(b.PixelData(), nullptr);
    // The new DIB is selected: GDI reaches its last pixel.
    SetPixel(b.DeviceContext(), 12, 1, RGB(1, 2, 3));
    GdiFlush();
    // Pixel (12, 1) lies at 1 * 16 + 12 in the new layout.
    EXPECT_EQ(b.PixelData()[16 + 12] & kRgbMask, 0x010203u);
}

TEST(SysBitmap, EmptyAndUnrepresentableSizes)
{
    SysBitmap none;
    EXPECT_EQ(none.PixelData(), nullptr);
    // The device context exists even before there are any pixels.
    EXPECT_NE(none.DeviceContext(), nullptr);

    SysBitmap b(4, 4);
    EXPECT_FALSE(b.SetSize(0, 4));
    EXPECT_EQ(b.PixelData(), nullptr);

    const struct
    {
        int width, height;
    } refused[] = {{-4, 4},        {4, -4},         {-8, -8},
                   {65536, 65536}, {2147483647, 1}, {2147483647, 2147483647},
                   {2147483647, 0}};
    for (const auto& c : refused)
    {
        SysBitmap r(4, 4);
        // Each refused size still counts as a change and leaves an empty 0 x 0 bitmap rather than
        // a partial one.
        EXPECT_TRUE(r.SetSize(c.width, c.height));
        EXPECT_EQ(r.PixelData(), nullptr) << c.width << " x " << c.height;
        EXPECT_EQ(r.Width(), 0);
        EXPECT_EQ(r.Height(), 0);
        // Usable again afterwards.
        EXPECT_TRUE(r.SetSize(2, 2));
        EXPECT_NE(r.PixelData(), nullptr);
    }
}

TEST(SysBitmap, PixelOperationsWorkOnTheDib)
{
    SysBitmap b(5, 2);
    FillAll(b, 0xDEADBEEFu);
    ClearBitmap(&b);
    // The rectangle starts at x = -3 and is 5 wide, so after clipping only columns 0 and 1 of row
    // 1 are filled.
    FillBitmapRect(&b, -3, 1, 5, 1, 0xFF102030u, 1.0f, BlendCopy);
    for (int x = 0; x < 8; ++x)
    {
        // ClearBitmap and the fill stay within the 5-pixel width, leaving the padding columns 5 to
        // 7 untouched.
        EXPECT_EQ(b.PixelData()[x], x < 5 ? 0u : 0xDEADBEEFu) << x;
        EXPECT_EQ(b.PixelData()[8 + x], x < 2 ? 0xFF102030u : (x < 5 ? 0u : 0xDEADBEEFu)) << x;
    }
}
