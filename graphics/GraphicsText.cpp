// Text drawing and measuring of the graphics core: fonts come from the process-wide font
// cache, made from the platform's font system on first use.
#include "graphics/FontCache.h"
#include "graphics/Graphics.h"
#include "raster/CachedFont.h"
#include "raster/MemBitmap.h"
#include "raster/SystemFont.h"

#include <cstring>

namespace
{
// Pixels a glyph may reach beyond the box its text measures (overhangs, antialiasing).
constexpr int kInkMargin = 4;
} // namespace

bool Graphics::DrawTextInRect(TextStyle& style, const char* text, const Bounds& bounds)
{
    return TextInRect(style, text, bounds, nullptr);
}

bool Graphics::MeasureText(TextStyle& style, const char* text, Bounds& bounds)
{
    return TextInRect(style, text, bounds, &bounds);
}

bool Graphics::TextInRect(TextStyle& style, const char* text, const Bounds& bounds, Bounds* measureInto)
{
    if (!text || !*text)
        return true;

    CachedFont* font = style.cachedFont;
    if (!font)
    {
        const FontKey key(style);
        font = FontCache::Find(key);
        if (!font)
        {
            FontRequest request;
            request.size = style.size;
            request.orientation = style.orientation;
            request.style = style.style;
            request.quality = style.quality;
            request.face = key.face;
            font = FontCache::Insert(key, CreateSystemFont(request));
            if (!font)
                return false;
        }
        style.cachedFont = font;
    }

    font->SetTextColour(style.colour.ToPackedPixel());
    // Opaque text may be drawn natively; translucent text takes the cached glyphs, which
    // honour the alpha.
    int flags = style.colour.A == 255 ? kTextNoClip : (kTextAlphaWeight | kTextNoClip);
    if (style.align == TextStyle::kCentre)
        flags |= kTextCentre;
    else if (style.align == TextStyle::kRight)
        flags |= kTextRight;

    if (!measureInto)
    {
        PixelRect rect = ToPixelRect(bounds);
        if (!rendering)
        {
            font->DrawTextUtf8(surface, text, -1, rect, flags);
            return true;
        }
        // Inside a redraw the text lands only inside the rectangle being redrawn, as bitmaps
        // do: a control reaching into it must not draw over what lies above it elsewhere.
        Bounds ink = bounds;
        TextInRect(style, text, bounds, &ink);
        ink = Bounds{ink.left - kInkMargin, ink.top - kInkMargin, ink.right + kInkMargin,
                     ink.bottom + kInkMargin};
        const Bounds clip = Clip(Clip(ink, drawBounds), Bounds{0, 0, surface->Width(), surface->Height()});
        if (clip.Empty() || clip.Width() <= 0 || clip.Height() <= 0)
            return true;
        if (clip == ink)
        {
            font->DrawTextUtf8(surface, text, -1, rect, flags);
            return true;
        }
        // Only partly inside: drawn into a copy of the part inside, which is copied back.
        MemBitmap part(clip.Width(), clip.Height());
        if (!part.PixelData() || !surface->PixelData())
            return false;
        auto copyRows = [&](RasterBitmap& to, int toX, int toY, RasterBitmap& from, int fromX, int fromY)
        {
            for (int y = 0; y < clip.Height(); ++y)
                std::memcpy(to.PixelData() + static_cast<std::size_t>(toY + y) * to.RowStride() + toX,
                            from.PixelData() + static_cast<std::size_t>(fromY + y) * from.RowStride() + fromX,
                            static_cast<std::size_t>(clip.Width()) * sizeof(PackedPixel));
        };
        copyRows(part, 0, 0, *surface, clip.left, clip.top);
        PixelRect shifted{rect.left - clip.left, rect.top - clip.top, rect.right - clip.left,
                          rect.bottom - clip.top};
        font->DrawTextUtf8(&part, text, -1, shifted, flags);
        copyRows(*surface, clip.left, clip.top, part, 0, 0);
        return true;
    }

    PixelRect measured{0, 0, 0, 0};
    font->DrawTextUtf8(nullptr, text, -1, measured, flags | kTextMeasure);
    const int w = measured.right - measured.left;
    const int h = measured.bottom - measured.top;
    Bounds& b = *measureInto;
    if (style.align == TextStyle::kCentre)
    {
        b.left = static_cast<int>((static_cast<long long>(b.left) + b.right) / 2) - w / 2;
        b.right = b.left + w;
    }
    else if (style.align == TextStyle::kRight)
        b.left = b.right - w;
    else
        b.right = b.left + w;
    b.bottom = b.top + h;
    return true;
}
