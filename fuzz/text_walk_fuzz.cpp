// The text walk of CachedFont on arbitrary bytes, through the synthetic glyph source:
// measuring and drawing must not crash or read past the text, must agree with each other,
// and drawing must not touch pixels outside its clip rectangle.
//
// Input: six option bytes, then the text (used with its exact byte count, from a block of
// exactly that size, and again zero-terminated).
//   [0] flags: 1 centre, 2 right, 4 no clipping, 8 alpha weight, 16 opaque background
//   [1], [2] bounds left and top (signed); [3], [4] bounds width and height
//   [5] line height: 1 + value % 40, or 5000 (refused) for 255
#include "raster/CachedFont.h"
#include "raster/MemBitmap.h"
#include "raster/tests/TestGlyphSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 64, kHeight = 48;
constexpr PackedPixel kBackground = 0xFF808080;
constexpr int kOptionBytes = 6;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void Run(CachedFont& font, const char* text, int length, int flags, PixelRect bounds)
{
    PixelRect measured = bounds;
    const int height = font.DrawTextUtf8(nullptr, text, length, measured, flags | kTextMeasure);
    Check(height >= 0 && measured.right >= bounds.left && measured.bottom - bounds.top == height);

    // Whole rows are filled and compared at once: per-pixel loops would cost more than the
    // text walk itself.
    static const std::vector<PackedPixel> background(kWidth, kBackground);
    const std::size_t rowBytes = sizeof(PackedPixel) * kWidth;
    MemBitmap bitmap(kWidth, kHeight);
    PackedPixel* const pixels = bitmap.PixelData();
    const int stride = bitmap.RowStride();
    Check(pixels != nullptr && stride >= kWidth);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(pixels + y * stride, background.data(), rowBytes);
    PixelRect drawn = bounds;
    const int covered = font.DrawTextUtf8(&bitmap, text, length, drawn, flags);
    Check(covered >= 0 && covered <= height);
    if (flags & kTextNoClip)
        return;
    // Outside bounds nothing changed: rows above and below whole, left and right of the
    // bounds within its rows.
    const int x0 = std::clamp(bounds.left, 0, kWidth), x1 = std::clamp(bounds.right, x0, kWidth);
    for (int y = 0; y < kHeight; ++y)
    {
        const PackedPixel* row = pixels + y * stride;
        if (y < bounds.top || y >= bounds.bottom)
            Check(std::memcmp(row, background.data(), rowBytes) == 0);
        else
            Check(std::memcmp(row, background.data(), sizeof(PackedPixel) * x0) == 0 &&
                  std::memcmp(row + x1, background.data(), sizeof(PackedPixel) * (kWidth - x1)) == 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kOptionBytes || size > 4096)
        return 0;
    const int options = data[0];
    int flags = 0;
    flags |= (options & 1) ? kTextCentre : 0;
    flags |= (options & 2) ? kTextRight : 0;
    flags |= (options & 4) ? kTextNoClip : 0;
    flags |= (options & 8) ? kTextAlphaWeight : 0;
    PixelRect bounds;
    bounds.left = static_cast<int8_t>(data[1]);
    bounds.top = static_cast<int8_t>(data[2]);
    bounds.right = bounds.left + data[3];
    bounds.bottom = bounds.top + data[4];
    const int lineHeight = data[5] == 255 ? 5000 : 1 + data[5] % 40;

    CachedFont font;
    font.SetGlyphSource(std::make_unique<TestGlyphSource>(lineHeight), 0);
    font.SetTextColour(0xC0102030);
    if (options & 16)
    {
        font.SetBackgroundMode(kTextBackgroundOpaque);
        font.SetBackgroundColour(0xFF00FF00);
    }

    const int length = static_cast<int>(size - kOptionBytes);
    std::unique_ptr<char[]> exact(new char[length > 0 ? length : 1]);
    if (length > 0)
        std::memcpy(exact.get(), data + kOptionBytes, static_cast<std::size_t>(length));
    Run(font, exact.get(), length, flags, bounds);

    std::vector<char> terminated(data + kOptionBytes, data + size);
    terminated.push_back(0);
    Run(font, terminated.data(), -1, flags, bounds);
    return 0;
}
