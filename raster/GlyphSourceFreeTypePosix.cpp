// The FreeType glyph source and the system font of platforms without GDI.
#include "raster/GlyphSourceFreeType.h"

#include "raster/SystemFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
struct MatchedFile
{
    std::string path;
    int index = 0;
    std::string family;
};

// fontconfig's configuration and font list, loaded on first use and released when the
// library unloads. A configuration of our own rather than the process's default one: the
// default stays until FcFini, which a plug-in must not call (the host may use fontconfig
// as well). fontconfig's calls on a configuration are safe from any thread.
class FontConfiguration
{
public:
    FontConfiguration() : config_(FcInitLoadConfigAndFonts()) {}
    ~FontConfiguration()
    {
        if (config_)
            FcConfigDestroy(config_);
    }
    FontConfiguration(const FontConfiguration&) = delete;
    FontConfiguration& operator=(const FontConfiguration&) = delete;
    FcConfig* Get() const { return config_; }

private:
    FcConfig* config_;
};

FcConfig* Configuration()
{
    static const FontConfiguration configuration;
    return configuration.Get();
}

// The font file fontconfig chooses for face and style; path empty when none.
MatchedFile MatchFont(const char* face, int style)
{
    MatchedFile result;
    FcConfig* config = Configuration();
    if (!config)
        return result;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return result;
    // Only the first 31 characters of a face name count, as with a Windows LOGFONT.
    char name[32] = {};
    std::strncpy(name, face ? face : "", sizeof name - 1);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcPatternAddInteger(pattern, FC_WEIGHT, style == 1 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, style == 2 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult outcome = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &outcome);
    if (match)
    {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            result.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            result.index = index;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            result.family = reinterpret_cast<const char*>(family);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

class FreeTypeGlyphSource final : public GlyphSource
{
public:
    ~FreeTypeGlyphSource() override
    {
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }

    // Opens file at index with a GDI cell height of size pixels. Answers false when the
    // file cannot be used.
    bool Open(const MatchedFile& file, int size, int quality)
    {
        // Each source has a library of its own: FreeType objects of one library must not
        // be used from two threads at once, and fonts carry no lock.
        if (FT_Init_FreeType(&library_) != 0)
        {
            library_ = nullptr;
            return false;
        }
        // The classic TrueType hinting of Windows (interpreter 35, hinting both directions
        // and rounding advances as GDI does) rather than FreeType's default vertical-only
        // hinting: stems, advances and spaces then come out as on Windows.
        FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
        FT_Property_Set(library_, "truetype", "interpreter-version", &interpreter);
        if (FT_New_Face(library_, file.path.c_str(), file.index, &face_) != 0)
        {
            face_ = nullptr;
            return false;
        }
        if (!FT_IS_SCALABLE(face_) || face_->units_per_EM == 0)
            return false;

        // A positive GDI height is the cell height: the em is scaled so that the Windows
        // ascent plus descent (OS/2 usWinAscent + usWinDescent, else the horizontal header's)
        // spans size pixels.
        long ascentUnits = face_->ascender;
        long descentUnits = -face_->descender;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
            os2 && os2->usWinAscent + os2->usWinDescent > 0)
        {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        }
        const long cellUnits = ascentUnits + descentUnits;
        if (cellUnits <= 0 || size < 1 || size > kMaxFontLineHeight)
            return false;
        const double ppem = static_cast<double>(size) * face_->units_per_EM / cellUnits;
        const FT_F26Dot6 ppem64 = static_cast<FT_F26Dot6>(std::lround(ppem * 64.0));
        if (FT_Set_Char_Size(face_, 0, ppem64, 72, 72) != 0)
            return false;
        const double scale = ppem / face_->units_per_EM;
        ascent_ = static_cast<int>(std::lround(ascentUnits * scale));
        lineHeight_ = ascent_ + static_cast<int>(std::lround(descentUnits * scale));
        monochrome_ = quality == 1;
        return lineHeight_ > 0;
    }

    int LineHeight() const override { return lineHeight_; }

    bool RenderGlyph(std::uint16_t code, int maxExtent, GlyphImage& out) override
    {
        out = GlyphImage{};
        if (!face_ || maxExtent < 1)
            return false;
        const FT_Int32 load = FT_LOAD_RENDER | (monochrome_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Char(face_, code, load) != 0)
            return true; // no glyph for this character: renders to nothing
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& ink = slot->bitmap;
        // The advance is the outline's own width rounded to whole pixels (16.16 fixed
        // point), not the hinted one: the hinter widens narrow glyphs ('.', '1') by a
        // pixel where GDI keeps their design width.
        const int advance =
            std::clamp(static_cast<int>((slot->linearHoriAdvance + 0x8000) >> 16), 0, maxExtent);

        // The cell: as wide as the advance, widened to hold ink that reaches past it; ink
        // left of the pen is cut, as GDI cuts it at the cell's left edge.
        const int left = slot->bitmap_left;
        const int top = ascent_ - slot->bitmap_top;
        const int width = std::clamp(std::max(advance, left + static_cast<int>(ink.width)), 0, maxExtent);
        const int height = std::clamp(lineHeight_, 0, maxExtent);
        mask_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(std::max(height, 0)), 0);
        for (int row = 0; row < static_cast<int>(ink.rows); ++row)
        {
            const int y = top + row;
            if (y < 0 || y >= height)
                continue;
            const unsigned char* src = ink.buffer + static_cast<std::ptrdiff_t>(row) * ink.pitch;
            for (int col = 0; col < static_cast<int>(ink.width); ++col)
            {
                const int x = left + col;
                if (x < 0 || x >= width)
                    continue;
                std::uint8_t v = 0;
                if (ink.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                else if (ink.pixel_mode == FT_PIXEL_MODE_GRAY && ink.num_grays == 256)
                    v = src[col];
                else if (ink.pixel_mode == FT_PIXEL_MODE_GRAY && ink.num_grays > 1)
                    v = static_cast<std::uint8_t>(src[col] * 255 / (ink.num_grays - 1));
                mask_[static_cast<std::size_t>(y) * width + x] = v;
            }
        }
        out.pixels = mask_.data();
        out.rowStep = width;
        out.pixelStep = 1;
        out.width = width;
        out.height = height;
        out.advance = advance;
        return true;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int lineHeight_ = 0;
    int ascent_ = 0;
    bool monochrome_ = false;
    std::vector<std::uint8_t> mask_;
};
} // namespace

std::unique_ptr<GlyphSource> MakeFreeTypeGlyphSource(const FontRequest& request)
{
    const MatchedFile file = MatchFont(request.face, request.style);
    if (file.path.empty())
        return nullptr;
    auto source = std::make_unique<FreeTypeGlyphSource>();
    if (!source->Open(file, request.size, request.quality))
        return nullptr;
    return source;
}

std::string ResolvedFontFamily(const char* face, int style)
{
    return MatchFont(face, style).family;
}

// Without GDI the system font is a cached font over a FreeType source. Text turned by an
// orientation is not drawn turned: the glyph walk is horizontal.
std::unique_ptr<CachedFont> CreateSystemFont(const FontRequest& request)
{
    auto source = MakeFreeTypeGlyphSource(request);
    if (!source)
        return nullptr;
    auto font = std::make_unique<CachedFont>();
    font->SetGlyphSource(std::move(source), 0);
    return font;
}
