// The editor's committed artwork: the sizes and frame layouts its controls are placed
// by, and the pixel facts the layout relies on (an opaque background whose scales line up
// with the meters and the fader, knob frames that leave the value box free, transparent
// button frames, an overlay that lets the panel show through around its card).
#include "effect/tests/EditorArtwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

struct Image
{
    int id;
    const char* file;
    int width, height, frames;
};

constexpr Image kBackground{101, "BG.png", 224, 434, 1};
constexpr Image kKnob{102, "knobBig2.png", 64, 8787, 101};
constexpr Image kHandle{103, "cursor.png", 15, 16, 1};
constexpr Image kAboutLabel{104, "about.png", 59, 42, 2};
constexpr Image kOverlay{105, "aboutBG2.png", 224, 434, 1};
constexpr Image kReset{106, "reset.png", 59, 42, 2};
constexpr Image kVideoIcon{107, "youtube.png", 35, 34, 1};
constexpr Image kSecondSocialIcon{108, "twitter.png", 34, 34, 1};
constexpr Image kFirstSocialIcon{109, "facebook.png", 34, 34, 1};

constexpr Image kAll[] = {kBackground, kKnob,      kHandle,           kAboutLabel,     kOverlay,
                          kReset,      kVideoIcon, kSecondSocialIcon, kFirstSocialIcon};

// Meters: bars 13 px wide from y 14, 324 px tall, 0 dB at the top and -72 dB at the
// bottom: 27 px per 6 dB step.
constexpr int kMeterTop = 14;
constexpr int kMeterHeight = 324;
constexpr int kMeterLeft[] = {104, 144};
constexpr int kMeterWidth = 13;

// Fader: track from y 7, travel 338, handle 16 px tall whose pointer is its row 8.
constexpr int kFaderX = 172;
constexpr int kFaderTop = 7;
constexpr int kFaderTravel = 338;
constexpr int kHandleRows = 16;
constexpr int kHandlePointRow = 8;

class Pixels
{
public:
    explicit Pixels(const Image& image) : image_(image), bitmap_(LoadEditorArtwork(image.id, image.file)) {}

    bool Loaded() const { return bitmap_ && bitmap_->PixelData(); }
    int Width() const { return bitmap_->Width(); }
    int Height() const { return bitmap_->Height(); }
    PackedPixel At(int x, int y) const { return bitmap_->PixelData()[y * bitmap_->RowStride() + x]; }
    int Alpha(int x, int y) const { return PixelA(At(x, y)); }
    // Brightness of the pixel as drawn over black, 0..255.
    int Light(int x, int y) const
    {
        const PackedPixel p = At(x, y);
        return (PixelR(p) + PixelG(p) + PixelB(p)) * PixelA(p) / (3 * 255);
    }
    // Largest alpha inside the rectangle (right and bottom exclusive).
    int MaxAlpha(int left, int top, int right, int bottom) const
    {
        int m = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                m = std::max(m, Alpha(x, y));
        return m;
    }
    int MinAlpha(int left, int top, int right, int bottom) const
    {
        int m = 255;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                m = std::min(m, Alpha(x, y));
        return m;
    }

private:
    Image image_;
    std::unique_ptr<RasterBitmap> bitmap_;
};

// The row the fader handle's pointer sits on for a gain of db, as the fader draws it.
int TrimRow(double db)
{
    const double value = (db + 36.0) / 72.0;
    return kFaderTop + static_cast<int>((kFaderTravel - kHandleRows) * (1.0 - value)) + kHandlePointRow;
}

// Knob ring pixels lit in the accent colour (strongly blue, mostly opaque).
int LitPixels(const Pixels& knob, int frame)
{
    int lit = 0;
    const int top = (frame - 1) * 87;
    for (int y = top; y < top + 87; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const PackedPixel p = knob.At(x, y);
            lit += PixelA(p) >= 128 && PixelB(p) - PixelR(p) > 120;
        }
    return lit;
}

TEST(EditorArtwork, EveryImageHasTheSizeTheLayoutPlacesItBy)
{
    for (const Image& image : kAll)
    {
        Pixels pixels(image);
        ASSERT_TRUE(pixels.Loaded()) << image.id << " " << image.file;
        EXPECT_EQ(pixels.Width(), image.width) << image.file;
        EXPECT_EQ(pixels.Height(), image.height) << image.file;
        EXPECT_EQ(image.height % image.frames, 0) << image.file;
    }
}

TEST(EditorArtwork, BackgroundIsOpaqueBecauseItIsCopiedWithoutAlpha)
{
    Pixels bg(kBackground);
    ASSERT_TRUE(bg.Loaded());
    EXPECT_EQ(bg.MinAlpha(0, 0, 224, 434), 255);
}

TEST(EditorArtwork, MeterScaleTicksSitOnTheRowsTheBarsReachEverySixDecibels)
{
    Pixels bg(kBackground);
    ASSERT_TRUE(bg.Loaded());
    for (int step = 0; step <= 12; ++step)
    {
        // A bar at -6 * step dB starts 27 * step rows down; -72 dB is the bar's last row.
        const int row = step < 12 ? kMeterTop + 27 * step : kMeterTop + kMeterHeight - 1;
        for (int x : {kMeterLeft[0] + kMeterWidth + 3, kMeterLeft[1] - 4})
        {
            EXPECT_GT(bg.Light(x, row), bg.Light(x, row - 3) + 40)
                << "tick at -" << 6 * step << " dB, x " << x;
            EXPECT_GT(bg.Light(x, row), bg.Light(x, row + 3) + 40)
                << "tick at -" << 6 * step << " dB, x " << x;
        }
    }
    // The slots under the translucent bars are dark, so the bars' colours read true.
    for (int left : kMeterLeft)
        for (int y = kMeterTop; y < kMeterTop + kMeterHeight; y += 7)
            EXPECT_LT(bg.Light(left + kMeterWidth / 2, y), 48) << left << "," << y;
}

TEST(EditorArtwork, TrimScaleTicksSitWhereTheHandlePointsEverySixDecibels)
{
    Pixels bg(kBackground);
    ASSERT_TRUE(bg.Loaded());
    EXPECT_EQ(TrimRow(36.0), 15);
    EXPECT_EQ(TrimRow(0.0), 176);
    EXPECT_EQ(TrimRow(-36.0), 337);
    const int tickX = kFaderX + 15 + 2;
    for (int step = 0; step <= 12; ++step)
    {
        const double db = 36.0 - 6.0 * step;
        const int row = TrimRow(db);
        EXPECT_GT(bg.Light(tickX, row), bg.Light(tickX, row - 3) + 40) << db << " dB";
        EXPECT_GT(bg.Light(tickX, row), bg.Light(tickX, row + 3) + 40) << db << " dB";
    }
}

TEST(EditorArtwork, FaderHandlePointsRightOnItsPointerRow)
{
    Pixels handle(kHandle);
    ASSERT_TRUE(handle.Loaded());
    EXPECT_GT(handle.Alpha(14, kHandlePointRow), 64);
    EXPECT_EQ(handle.Alpha(14, 2), 0);
    EXPECT_EQ(handle.Alpha(14, 13), 0);
    EXPECT_EQ(handle.MinAlpha(2, 3, 8, 13), 255);
}

TEST(EditorArtwork, KnobFramesLeaveTheirEdgesAndTheValueBoxClear)
{
    Pixels knob(kKnob);
    ASSERT_TRUE(knob.Loaded());
    for (int frame = 1; frame <= 101; ++frame)
    {
        const int top = (frame - 1) * 87;
        // Nothing bleeds into the neighbouring frames.
        EXPECT_EQ(knob.MaxAlpha(0, top, 64, top + 1), 0) << "frame " << frame;
        EXPECT_EQ(knob.MaxAlpha(0, top + 86, 64, top + 87), 0) << "frame " << frame;
        // The value text is drawn on the background's box at frame rows 71..87 (Frequency's
        // text ends a row below the frame), columns 3..58.
        EXPECT_EQ(knob.MaxAlpha(3, top + 69, 59, top + 87), 0) << "frame " << frame;
        // Something of the knob is drawn in every frame.
        EXPECT_EQ(knob.MaxAlpha(22, top + 25, 42, top + 45), 255) << "frame " << frame;
    }
}

TEST(EditorArtwork, KnobRingLightsUpWithThePosition)
{
    Pixels knob(kKnob);
    ASSERT_TRUE(knob.Loaded());
    std::vector<int> lit;
    for (int frame = 1; frame <= 101; ++frame)
        lit.push_back(LitPixels(knob, frame));
    EXPECT_EQ(lit.front(), 0);
    EXPECT_GT(lit[50], 0);
    EXPECT_GT(lit.back(), lit[50] + lit[50] / 2);
    for (int frame = 2; frame <= 101; ++frame)
        EXPECT_GE(lit[frame - 1], lit[frame - 2]) << "frame " << frame;
}

TEST(EditorArtwork, ButtonImagesHaveAnEmptyFirstFrameAndALitSecond)
{
    for (const Image& image : {kReset, kAboutLabel})
    {
        Pixels pixels(image);
        ASSERT_TRUE(pixels.Loaded()) << image.file;
        EXPECT_EQ(pixels.MaxAlpha(0, 0, 59, 21), 0) << image.file;
        EXPECT_GE(pixels.MaxAlpha(0, 21, 59, 42), 200) << image.file;
    }
}

TEST(EditorArtworkOverlay, PanelShowsThroughAroundAnOpaqueCard)
{
    Pixels overlay(kOverlay);
    ASSERT_TRUE(overlay.Loaded());
    for (auto [x, y] : {std::pair{0, 0}, {223, 0}, {0, 433}, {223, 433}, {2, 200}, {221, 200}})
    {
        EXPECT_GT(overlay.Alpha(x, y), 0) << x << "," << y;
        EXPECT_LT(overlay.Alpha(x, y), 255) << x << "," << y;
    }
    // The About text, the site link and the icons are drawn over an opaque card.
    EXPECT_EQ(overlay.MinAlpha(24, 75, 201, 263), 255);
    EXPECT_EQ(overlay.MinAlpha(38, 292, 188, 326), 255);
}

TEST(EditorArtworkOverlay, LinkIconsAreRoundWithTransparentCorners)
{
    for (const Image& image : {kVideoIcon, kSecondSocialIcon, kFirstSocialIcon})
    {
        Pixels icon(image);
        ASSERT_TRUE(icon.Loaded()) << image.file;
        const int r = image.width - 1, b = image.height - 1;
        for (auto [x, y] : {std::pair{0, 0}, {r, 0}, {0, b}, {r, b}})
            EXPECT_EQ(icon.Alpha(x, y), 0) << image.file << " " << x << "," << y;
        EXPECT_EQ(icon.MinAlpha(image.width / 2 - 8, image.height / 2 - 8, image.width / 2 + 8,
                                image.height / 2 + 8),
                  255)
            << image.file;
    }
}

} // namespace
