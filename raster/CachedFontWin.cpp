// The Windows half of CachedFont: the native way (GDI DrawText), the Wine and NT-family
// answers, and fonts made with CreateFontA.
#include "raster/BlendMode.h"
#include "raster/BlitBitmap.h"
#include "raster/FontPlatform.h"
#include "raster/SysBitmap.h"
#include "raster/SystemFont.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <windows.h>

namespace
{
// Largest block the native scratch is grown to, per side: text blocks beyond it are
// refused rather than allocated.
constexpr int kMaxNativeScratch = 4096;

// Wide-text buffer on the stack for up to 999 characters, on the heap beyond.
constexpr int kStackWideChars = 1024;

// The scratch for native drawing into bitmaps without a device context: made on first
// use, destroyed at process exit. [editor thread] No lock.
std::unique_ptr<SysBitmap>& NativeScratch()
{
    // A function-local static, so the SysBitmap inside is made only when DrawTextNative first
    // finds it empty, and it is destroyed at exit.
    static std::unique_ptr<SysBitmap> scratch;
    return scratch;
}

// The bytes of the text the walk covers (up to the count or a zero byte), and whether
// they hold at least one well-formed multi-byte sequence.
int ScanText(const char* text, int length, bool& multiByte)
{
    multiByte = false;
    // A negative length means the text ends only at a zero byte.
    const int limit = length < 0 ? INT_MAX : length;
    int pos = 0;
    while (pos < limit && text[pos] != 0)
    {
        std::uint16_t code = 0;
        // limit - pos is at least 1 here, so DecodeUtf8 uses 1 to 4 bytes and the loop always
        // advances; only a well-formed sequence yields more than 1.
        const int n = DecodeUtf8(text + pos, limit - pos, code);
        multiByte = multiByte || n > 1;
        pos += n;
    }
    return pos;
}

// The text for DrawText: UTF-16 when Windows is of the NT family and the bytes hold a
// multi-byte sequence that converts, else the bytes themselves.
struct NativeText
{
    const char* bytes = nullptr;
    int byteCount = 0;
    const wchar_t* wide = nullptr;
    int wideCount = 0;
    wchar_t stack[kStackWideChars];
    std::unique_ptr<wchar_t[]> heap;

    NativeText(const char* text, int length)
    {
        bool multiByte = false;
        bytes = text;
        byteCount = ScanText(text, length, multiByte);
        if (!multiByte || !WindowsNtFamily())
            return;
        // With MB_ERR_INVALID_CHARS the size query answers 0 on ill-formed bytes, which leaves
        // wide empty so that Draw falls back to DrawTextA on the raw bytes.
        const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, byteCount, nullptr, 0);
        if (needed <= 0)
            return;
        wchar_t* buffer = stack;
        // The stack buffer serves up to 999 UTF-16 units, so needed 999 stays on the stack and
        // needed 1000 goes to the heap.
        if (needed > kStackWideChars - 25)
        {
            // A failed allocation leaves wide empty, and the bytes are drawn instead.
            heap.reset(new (std::nothrow) wchar_t[static_cast<std::size_t>(needed)]);
            if (!heap)
                return;
            buffer = heap.get();
        }
        const int converted =
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, byteCount, buffer, needed);
        if (converted > 0)
        {
            wide = buffer;
            wideCount = converted;
        }
    }

    int Draw(HDC dc, RECT& rect, UINT format) const
    {
        if (wide)
            return DrawTextW(dc, wide, wideCount, &rect, format);
        return DrawTextA(dc, bytes, byteCount, &rect, format);
    }
};

COLORREF ToColorRef(PackedPixel p)
{
    // RGB takes no alpha, so the pixel's alpha byte does not reach GDI.
    return RGB(PixelR(p), PixelG(p), PixelB(p));
}

void SetUpColours(HDC dc, const CachedFont& font)
{
    SetTextColor(dc, ToColorRef(font.TextColour()));
    // The background colour is set only in opaque mode; in transparent mode the DC's background
    // colour is left as it was.
    if (font.BackgroundMode() == kTextBackgroundOpaque)
        SetBkColor(dc, ToColorRef(font.BackgroundColour()));
    SetBkMode(dc, font.BackgroundMode() == kTextBackgroundOpaque ? OPAQUE : TRANSPARENT);
}
} // namespace

bool RunningUnderWine()
{
    // -1 means not asked yet; two threads may both read the registry, but they store the same
    // answer, so relaxed order is enough.
    static std::atomic<int> answer{-1};
    int known = answer.load(std::memory_order_relaxed);
    if (known < 0)
    {
        HKEY key = nullptr;
        known = RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Wine", &key) == ERROR_SUCCESS ? 1 : 0;
        if (known)
            RegCloseKey(key);
        answer.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

bool WindowsNtFamily()
{
    // GetVersion's top bit is set outside the NT family.
    static const bool nt = (GetVersion() & 0x80000000u) == 0;
    return nt;
}

void DeleteGdiFont(GdiFontHandle font)
{
    DeleteObject(font);
}

int DrawTextNative(CachedFont& font, RasterBitmap* bitmap, const char* text, int length, PixelRect& bounds,
                   int flags)
{
    // Like the cached way, a font taller than kMaxFontLineHeight draws and measures nothing.
    if (!text || font.LineHeight() > kMaxFontLineHeight)
        return 0;
    const NativeText native(text, length);
    // DT_NOPREFIX makes DrawText draw '&' as itself instead of underlining the next character.
    const UINT format = static_cast<UINT>(flags) | DT_NOPREFIX;

    // A bitmap with a device context is drawn into directly; its own font is selected again before
    // returning.
    if (bitmap && bitmap->DeviceContext())
    {
        HDC dc = bitmap->DeviceContext();
        HGDIOBJ previous = SelectObject(dc, font.GdiFont());
        SetUpColours(dc, font);
        RECT rect{bounds.left, bounds.top, bounds.right, bounds.bottom};
        const int result = native.Draw(dc, rect, format);
        if (flags & kTextMeasure)
            bounds = PixelRect{rect.left, rect.top, rect.right, rect.bottom};
        SelectObject(dc, previous);
        // GdiFlush makes the batched GDI drawing reach the pixels before the caller reads them.
        GdiFlush();
        return result;
    }

    // The differences are taken in 64 bits because right - left of two ints can overflow, for
    // example INT_MAX - INT_MIN.
    const std::int64_t boundsWidth = std::int64_t{bounds.right} - bounds.left;
    const std::int64_t boundsHeight = std::int64_t{bounds.bottom} - bounds.top;
    std::unique_ptr<SysBitmap>& scratch = NativeScratch();
    if (!scratch)
        scratch = std::make_unique<SysBitmap>();
    // The scratch is sized to the bounds, clamped to 1..4096 per side, and only ever grows.
    const int needW = static_cast<int>(std::clamp<std::int64_t>(boundsWidth, 1, kMaxNativeScratch));
    const int needH = static_cast<int>(std::clamp<std::int64_t>(boundsHeight, 1, kMaxNativeScratch));
    if (scratch->Width() < needW || scratch->Height() < needH)
        scratch->SetSize(std::max(scratch->Width(), needW), std::max(scratch->Height(), needH));
    HDC dc = scratch->DeviceContext();
    if (!dc || !scratch->PixelData())
        return 0;
    HGDIOBJ previous = SelectObject(dc, font.GdiFont());

    RECT measured{0, 0, needW, needH};
    // Clearing the low four format bits drops DrawText's horizontal and vertical alignment, and
    // DT_CALCRECT only measures. The measurement is taken inside the clamped bounds.
    native.Draw(dc, measured, (static_cast<UINT>(flags) & ~0xFu) | DT_CALCRECT | DT_NOPREFIX);
    const int textW = std::max(0, static_cast<int>(measured.right - measured.left));
    const int textH = std::max(0, static_cast<int>(measured.bottom - measured.top));
    // Measuring moves bounds to the text's size from its top-left, capped at INT_MAX, and answers
    // the text height.
    if (flags & kTextMeasure)
    {
        bounds.right = static_cast<int>(std::min<std::int64_t>(std::int64_t{bounds.left} + textW, INT_MAX));
        bounds.bottom = static_cast<int>(std::min<std::int64_t>(std::int64_t{bounds.top} + textH, INT_MAX));
        SelectObject(dc, previous);
        return textH;
    }
    if (!bitmap)
    {
        SelectObject(dc, previous);
        return 0;
    }

    // The block is the destination area that goes through the scratch: the text's size with
    // kTextNoClip, else the bounds' size. A narrower text shrinks it and shifts it by the
    // alignment; bounds 100 wide, text 40 and kTextCentre give blockX + 30 and blockW 40.
    std::int64_t blockX = bounds.left, blockY = bounds.top;
    std::int64_t blockW = (flags & kTextNoClip) ? textW : boundsWidth;
    std::int64_t blockH = (flags & kTextNoClip) ? textH : boundsHeight;
    if (textW < blockW)
    {
        const std::int64_t spare = blockW - textW;
        if (flags & kTextRight)
            blockX += spare;
        else if (flags & kTextCentre)
            blockX += spare / 2;
        blockW = textW;
    }
    int result = 0;
    // A block wider or taller than 4096, or one whose position does not fit an int, is not drawn,
    // and the answer is 0.
    if (blockW > 0 && blockH > 0 && blockW <= kMaxNativeScratch && blockH <= kMaxNativeScratch &&
        blockX >= INT_MIN && blockX <= INT_MAX && blockY >= INT_MIN && blockY <= INT_MAX)
    {
        const int bx = static_cast<int>(blockX), by = static_cast<int>(blockY);
        const int bw = static_cast<int>(blockW), bh = static_cast<int>(blockH);
        if (scratch->Width() < bw || scratch->Height() < bh)
        {
            // A new DIB comes with the same DC; the font stays selected.
            scratch->SetSize(std::max(scratch->Width(), bw), std::max(scratch->Height(), bh));
        }
        if (scratch->PixelData())
        {
            const PixelRect under{bx, by,
                                  static_cast<int>(std::min<std::int64_t>(std::int64_t{bx} + bw, INT_MAX)),
                                  static_cast<int>(std::min<std::int64_t>(std::int64_t{by} + bh, INT_MAX))};
            // The destination pixels under the block are first copied into the scratch, so that
            // text with a transparent background is drawn over them before the block is copied
            // back with the font's combine weight.
            BlitBitmap(scratch.get(), bitmap, 0, 0, &under, 1.0f, BlendCopy);
            SetUpColours(dc, font);
            RECT rect{0, 0, bw, bh};
            result = native.Draw(dc, rect, format);
            GdiFlush();
            const PixelRect block{0, 0, bw, bh};
            BlitBitmap(bitmap, scratch.get(), bx, by, &block, font.CombineWeight(), BlendCopy);
        }
    }
    // The scratch DC's previous font is selected again on each path after selection.
    SelectObject(dc, previous);
    return result;
}

std::unique_ptr<CachedFont> CreateSystemFont(const FontRequest& request)
{
    // The face array is zeroed and strncpy copies at most 31 bytes, so the name is always
    // terminated and cut to 31 characters.
    char face[32] = {};
    if (request.face)
        std::strncpy(face, request.face, sizeof face - 1);
    // CreateFontA takes escapement and orientation in tenths of a degree; style 1 gives bold and
    // style 2 gives italic.
    HFONT handle =
        CreateFontA(request.size, 0, request.orientation * 10, request.orientation * 10,
                    request.style == 1 ? FW_BOLD : FW_NORMAL, request.style == 2 ? TRUE : FALSE, FALSE, FALSE,
                    0, 0, 0, static_cast<DWORD>(FontQualityToWindows(request.quality)), 0, face);
    if (!handle)
        return nullptr;
    auto font = std::make_unique<CachedFont>();
    // kFontOwnsGdiFont hands the HFONT to the font, which deletes it.
    font->SetFromGdiFont(handle, kFontOwnsGdiFont | kFontNativeAllowed);
    return font;
}
