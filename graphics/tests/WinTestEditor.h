#pragma once
// A small editor for the window tests and the screenshot fixture: a coordinate-coded
// background, a two-frame bitmap control bound to parameter 0, a fader bound to parameter
// 3 and a line of text, all drawn from bitmaps made in code (no resources needed).
//
// Known pixels, with parameter 0 at normalized 0.5 and parameter 3 at 1.0:
// - background pixel (x, y) is 0xFF00yyxx (B = x, G = y, R = 0) wherever no control lies;
// - the switch (kSwitchBounds) shows its second frame, solid kSwitchOnColour;
// - the fader handle sits at the top of its track (kHandleBounds), solid kHandleColour.

#include "graphics/BitmapControl.h"
#include "graphics/FaderControl.h"
#include "graphics/GraphicsWin.h"
#include "graphics/TextControl.h"
#include "raster/MemBitmap.h"

class WinTestEditor : public GraphicsWin
{
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;
    // Resource IDs of the test bitmaps (the bitmap cache is keyed by ID alone).
    static constexpr int kBackgroundId = 9101;
    static constexpr int kSwitchId = 9102;
    static constexpr int kHandleId = 9103;
    static constexpr PackedPixel kSwitchOffColour = 0xFFC02020;
    static constexpr PackedPixel kSwitchOnColour = 0xFF20C040;
    static constexpr PackedPixel kHandleColour = 0xFF3050E0;
    static constexpr Bounds kSwitchBounds{10, 10, 50, 40};
    static constexpr int kFaderX = 160;
    static constexpr int kFaderY = 10;
    static constexpr int kFaderTravel = 120;
    static constexpr Bounds kHandleBounds{160, 10, 180, 20};
    static constexpr Bounds kTextBounds{10, 100, 150, 130};

    explicit WinTestEditor(PluginBase* plug, int frameRate = 25)
        : GraphicsWin(plug, kWidth, kHeight, frameRate)
    {
    }

    // Adds the background and the three controls.
    void Build()
    {
        AddBackground(kBackgroundId, "background.png");
        AddControl(new BitmapControl(plug, kSwitchBounds.left, kSwitchBounds.top, 0,
                                     LoadBitmapResource(kSwitchId, "switch.png", 2)));
        AddControl(new FaderControl(plug, kFaderX, kFaderY, kFaderTravel, 3,
                                    LoadBitmapResource(kHandleId, "handle.png", 1), 0));
        TextStyle style;
        style.size = 14;
        style.colour = {255, 255, 255, 255};
        AddControl(new TextControl(plug, kTextBounds, style, "Grovane test"));
    }

    RasterBitmap* LoadImageResource(int resourceId, const char*) override
    {
        switch (resourceId)
        {
        case kBackgroundId:
        {
            auto* b = new MemBitmap(kWidth, kHeight);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    b->PixelData()[y * b->RowStride() + x] = MakePackedPixel(255, 0, y, x);
            return b;
        }
        case kSwitchId:
        {
            // Two frames of 40 x 30 stacked: off above, on below.
            auto* b = new MemBitmap(40, 60);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 40; ++x)
                    b->PixelData()[y * b->RowStride() + x] = y < 30 ? kSwitchOffColour : kSwitchOnColour;
            return b;
        }
        case kHandleId:
        {
            auto* b = new MemBitmap(20, 10);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 20; ++x)
                    b->PixelData()[y * b->RowStride() + x] = kHandleColour;
            return b;
        }
        default:
            return nullptr;
        }
    }
};
