/*
 * Fills a clipped rectangle of a RasterBitmap with one colour under a blend rule and a weight, and
 * zeroes whole bitmaps. FillBitmapRect first folds the colour's alpha into the weight when asked,
 * clips the rectangle in 64 bits, and turns the weight into an integer. BlendCopy at integer
 * weights 256, 128, 64 and 192 is done with whole-word shift-and-mask arithmetic. Other copy
 * weights go row by row to the active weighted-fill kernel, and the other rules apply a Combine
 * function to each pixel through CombineArea. Area carries the row access and the clipped size
 * that these helpers share.
 */
#include "raster/FillBitmap.h"

#include "raster/BitmapRows.h"
#include "raster/BlendMode.h"
#include "raster/BlendRows.h"
#include "raster/Combine.h"

#include <cstdint>
#include <cstring>

namespace
{
struct Area
{
    BitmapRows rows;
    int width = 0;
    int height = 0;
};

// Rows come from area.rows.Row(y) because a row's stride may be longer than width pixels.
template <class Op> void ForEachPixel(const Area& area, Op op)
{
    for (int y = 0; y < area.height; ++y)
    {
        PackedPixel* d = area.rows.Row(y);
        for (int x = 0; x < area.width; ++x)
            op(d[x]);
    }
}

using CombineFn = void (*)(PackedPixel&, int, int, int, int, int);

// The rule at integer weight wi, with the weight standing in for the source alpha.
template <CombineFn Combine> void CombineArea(const Area& area, PackedPixel colour, int wi)
{
    // The colour's channels are split once; the integer weight is passed both as the weight and as
    // the source alpha.
    const int r = PixelR(colour), g = PixelG(colour), b = PixelB(colour);
    ForEachPixel(area, [=](PackedPixel& d) { Combine(d, r, g, b, wi, wi); });
}
} // namespace

void FillBitmapRect(RasterBitmap* dest, int x, int y, int w, int h, PackedPixel colour, float weight,
                    int mode)
{
    if (!dest)
        return;
    // The colour's alpha scales the weight; for example, alpha 255 leaves it unchanged and alpha 0
    // makes it 0, so nothing is drawn.
    if (mode & BlendUseSourceAlpha)
        weight = weight * (static_cast<float>(PixelA(colour)) / 255.0f);

    // Clip in 64 bits so that no sum of position and size wraps.
    std::int64_t left = x, top = y, width = w, height = h;
    // For example, x = -10 with w = 30 becomes left 0 and width 20.
    if (left < 0)
    {
        width += left;
        left = 0;
    }
    if (top < 0)
    {
        height += top;
        top = 0;
    }
    if (left + width > dest->Width())
        width = dest->Width() - left;
    if (top + height > dest->Height())
        height = dest->Height() - top;
    // A zero weight, an empty clip, a bitmap without pixels or a stride of 0 or less draws
    // nothing.
    if (weight == 0.0f || !dest->PixelData() || width <= 0 || height <= 0 || dest->RowStride() <= 0)
        return;

    Area area;
    area.rows = RowsAt(*dest, static_cast<int>(left), static_cast<int>(top));
    area.width = static_cast<int>(width);
    area.height = static_cast<int>(height);

    const int rule = mode & BlendRuleMask;
    const int wi = BlendWeightToInt(weight);
    if (rule == BlendCopy)
    {
        // Weights 1, 1/2, 1/4 and 3/4 on whole words: each byte is pre-shifted and masked
        // so that the partial sums cannot carry into the neighbouring byte.
        const PackedPixel c = colour;
        // Each shifted and masked byte stays at or below 127, so the sums stay at or below 254 and
        // never carry. The alpha byte is blended like the colour bytes.
        switch (wi)
        {
        case 256:
            ForEachPixel(area, [c](PackedPixel& d) { d = c; });
            return;
        case 128: // C/2 + D/2
            ForEachPixel(area,
                         [c](PackedPixel& d) { d = ((c >> 1) & 0x7F7F7F7F) + ((d >> 1) & 0x7F7F7F7F); });
            return;
        case 64: // D/2 + C/4 + D/4
            ForEachPixel(area,
                         [c](PackedPixel& d) {
                             // The three parts stay at or below 127 + 63 + 63 = 253, so no byte
                             // overflows into the next one.
                             d = ((d >> 1) & 0x7F7F7F7F) + ((c >> 2) & 0x3F3F3F3F) + ((d >> 2) & 0x3F3F3F3F);
                         });
            return;
        case 192: // C/4 + D/4 + C/2
            ForEachPixel(area,
                         [c](PackedPixel& d) {
                             d = ((c >> 2) & 0x3F3F3F3F) + ((d >> 2) & 0x3F3F3F3F) + ((c >> 1) & 0x7F7F7F7F);
                         });
            return;
        default:
            break;
        }
    }
    // A weight that rounds to integer 0 leaves the destination unchanged.
    if (wi == 0)
        return;
    switch (rule)
    {
    case BlendCopy:
        if (wi >= 1 && wi <= 255)
        {
            // The weight stands in for the colour's alpha, as in CombineArea.
            const PackedPixel source = (static_cast<PackedPixel>(wi) << 24) | (colour & 0x00FFFFFFu);
            const BlendFillRowFn fill = ActiveBlendKernels().weightedFill;
            for (int row = 0; row < area.height; ++row)
                fill(area.rows.Row(row), source, area.width, wi);
        }
        else
        {
            // Integer copy weights outside 1..255 that the switch above did not take go through
            // CombineCopy pixel by pixel.
            CombineArea<CombineCopy>(area, colour, wi);
        }
        break;
    case BlendAdd:
        CombineArea<CombineAdd>(area, colour, wi);
        break;
    case BlendDodge:
        CombineArea<CombineDodge>(area, colour, wi);
        break;
    case BlendMultiply:
        CombineArea<CombineMultiply>(area, colour, wi);
        break;
    case BlendOverlay:
        CombineArea<CombineOverlay>(area, colour, wi);
        break;
    case BlendHsvAdjust:
        CombineArea<CombineHsvAdjust>(area, colour, wi);
        break;
    // An unknown rule leaves the destination unchanged.
    default:
        break;
    }
}

void ClearBitmap(RasterBitmap* dest)
{
    if (!dest || !dest->PixelData() || dest->Width() <= 0 || dest->Height() <= 0)
        return;
    const BitmapRows rows = RowsAt(*dest, 0, 0);
    const std::size_t bytes = static_cast<std::size_t>(dest->Width()) * sizeof(PackedPixel);
    // Rows are cleared one at a time because the stride may exceed Width() pixels, and only the
    // visible pixels of each row are zeroed.
    for (int y = 0; y < dest->Height(); ++y)
        std::memset(rows.Row(y), 0, bytes);
}
