// Grovane's editor: its artwork, text styles and nineteen controls, and the About overlay.
#include "effect/GrovaneEditor.h"

#include "effect/EditorButtons.h"
#include "effect/EditorGraphics.h"
#include "effect/Grovane.h"
#include "effect/KnobTextControl.h"
#include "effect/MeterBar.h"
#include "graphics/BitmapControl.h"
#include "graphics/FaderControl.h"
#include "graphics/Graphics.h"
#include "graphics/TextControl.h"
#include "graphics/URLControl.h"

#include <cstdio>

namespace grovane_editor
{

// Builds the About overlay's text from a name line, the version, the format with its pointer
// width, and then fixed lines. The version is unpacked from one integer: for example, 0x10201
// gives major 1 (bits from 16 up), minor 2 (the middle byte) and patch 1 (the low byte), so
// v1.2.1.
std::string AboutText(int format, const char* formatName, int32_t version, int pointerBits)
{
    std::string text = "Grovane \n";
    // Three full-width ints, two dots, the v and the terminator come to at most 37 bytes, which
    // fits in 48.
    char number[48];
    std::snprintf(number, sizeof number, "v%d.%d.%d", static_cast<int>(version >> 16),
                  static_cast<int>((version >> 8) & 0xFF), static_cast<int>(version & 0xFF));
    text += number;
    switch (format)
    {
    case PluginBase::kFormatVST2:
        text += "\nFormat: VST 2";
        break;
    case PluginBase::kFormatAAX:
        text += "\nFormat: AAX";
        break;
    case PluginBase::kFormatRTAS:
        text += "\nFormat: RTAS";
        break;
    // Any other format code uses the name the caller gives; a null name leaves the line as
    // "Format: " alone.
    default:
        text += "\nFormat: ";
        text += formatName ? formatName : "";
        break;
    }
    // Any width other than 64 is labelled 32 Bit.
    text += pointerBits == 64 ? " - 64 Bit\n" : " - 32 Bit\n";
    text += "\n2026 Tessaly\nAll rights reserved.\n";
    text += "\nCredits\nSignal design: A. Tessaly\nInterface: B. Tessaly\nTesting: C. Tessaly";
    return text;
}

} // namespace grovane_editor

namespace
{

using namespace grovane_editor;

// The meters' scale: 0 dBFS at the top, -72 dB at the bottom.
constexpr double kMeterFloorDb = -72.0;
// Control heights of drag that sweep a knob's whole range.
constexpr double kKnobGearing = 4.0;

// Sets face, size, colour and alignment from the arguments, and gives all three of the editor's
// styles the same plain style, default quality and text-entry colours.
TextStyle MakeStyle(int size, ColourRGBA colour, int align)
{
    TextStyle style;
    CopyText(style.face, sizeof style.face, "Arial");
    style.size = size;
    style.colour = colour;
    style.align = align;
    style.style = TextStyle::kNormal;
    style.orientation = 0;
    style.quality = TextStyle::kQualityDefault;
    style.entryBackground = ColourRGBA{255, 255, 255, 255};
    style.entryText = ColourRGBA{255, 0, 0, 0};
    return style;
}

} // namespace

void Grovane::BuildEditor()
{
    // Creates the window, loads the bitmaps, adds the controls in a fixed index order, fills the
    // About texts and hands the window to the adapter.
    Graphics* g = MakeEditorGraphics(this, kWidth, kHeight, kFrameRate);
    // With no window, both text-control pointers stay null and every overlay index stays -1, so
    // SetAboutVisible and MoveControls find nothing to move.
    if (!g)
        return;

    // Loaded once each, in this order; the controls below borrow them from the cache.
    const BitmapRef background = g->LoadBitmapResource(kBackgroundId, "resources/img/BG.png", 1);
    // The last argument is the frame count: the knob strip has 101 frames, and the reset and about
    // images have two each.
    const BitmapRef knob = g->LoadBitmapResource(kKnobId, "resources/img/knobBig2.png", 101);
    const BitmapRef handle = g->LoadBitmapResource(kFaderHandleId, "resources/img/cursor.png", 1);
    g->LoadBitmapResource(kAboutLabelId, "resources/img/about.png", 2); // drawn by no control
    const BitmapRef reset = g->LoadBitmapResource(kResetId, "resources/img/reset.png", 2);
    const BitmapRef overlay = g->LoadBitmapResource(kAboutOverlayId, "resources/img/aboutBG2.png", 1);
    const BitmapRef socialOne = g->LoadBitmapResource(kSocialOneIconId, "resources/img/facebook.png", 1);
    const BitmapRef video = g->LoadBitmapResource(kVideoIconId, "resources/img/youtube.png", 1);
    const BitmapRef socialTwo = g->LoadBitmapResource(kSocialTwoIconId, "resources/img/twitter.png", 1);
    (void)background;

    const ColourRGBA white{255, 255, 255, 255};
    const TextStyle smallStyle = MakeStyle(12, white, TextStyle::kCentre);
    const TextStyle valueStyle = MakeStyle(14, white, TextStyle::kRight);
    const TextStyle linkStyle = MakeStyle(14, ColourRGBA{255, 100, 150, 255}, TextStyle::kCentre);

    // Index order is drawing order; hit testing runs the other way.
    g->AddBackground(kBackgroundId, "resources/img/BG.png");                                    // 0
    // Each meter gets the address of a level that the audio thread stores, and a floor of -72 dB
    // at its bottom.
    g->AddControl(new MeterBar(this, 104, 14, 13, 324, &inputLevel_, kMeterFloorDb));           // 1 IN
    g->AddControl(new MeterBar(this, 144, 14, 13, 324, &outputLevel_, kMeterFloorDb));          // 2 OUT
    g->AddControl(new FaderControl(this, 172, 7, 338, kGain, handle, FaderControl::kVertical)); // 3
    g->AddControl(new KnobTextControl(this, Bounds{15, 109, 70, 124}, 12, 38, kAmplitude, knob, valueStyle,
                                      kKnobGearing)); // 4
    g->AddControl(new KnobTextControl(this, Bounds{15, 253, 70, 268}, 12, 180, kFrequency, knob, valueStyle,
                                      kKnobGearing));                                // 5
    // A fixed percent sign beside the Mix readout, which the next control draws in narrower
    // bounds.
    g->AddControl(new TextControl(this, Bounds{50, 399, 70, 414}, valueStyle, "%")); // 6
    g->AddControl(new KnobTextControl(this, Bounds{15, 399, 55, 414}, 12, 328, kMix, knob, valueStyle,
                                      kKnobGearing));     // 7
    // The ResetButton draws a transparent frame over the RESET label painted on the background.
    g->AddControl(new ResetButton(this, 96, 407, reset)); // 8
    // Placed at the origin so the open overlay covers the editor. It comes after every parameter
    // control: hit testing runs from the last index down, so the open overlay takes clicks ahead
    // of them, while the links added after it still get theirs first.
    g->AddControl(new AboutButton(this, 0, 0, overlay));  // 9

    // The texts exist before the two controls that copy them.
    aboutText_.Set(grovane_editor::AboutText(PluginFormat(), FormatName(), EffectVersion(false),
                                             static_cast<int>(sizeof(void*) * 8))
                       .c_str());
    siteText_.Set(kSiteText);

    // The overlay's contents, shown only while it is open.
    const auto lastIndex = [g] { return g->ControlCount() - 1; };
    // Kept by pointer so SetAboutVisible can show or hide it without an index.
    aboutTextControl_ = static_cast<TextControl*>(
        g->AddControl(new TextControl(this, Bounds{24, 75, 201, 200}, smallStyle, aboutText_.Get()))); // 10
    // No height: text is not clipped, so it is drawn from y 243 down.
    siteTextControl_ = static_cast<TextControl*>(
        g->AddControl(new TextControl(this, Bounds{24, 243, 201, 243}, linkStyle, siteText_.Get()))); // 11
    g->AddControl(new URLControl(this, Bounds{52, 243, 171, 263}, kSiteAddress));
    // ControlCount() - 1 is the control just added, so each index must be read straight after its
    // add.
    overlayIndices_.siteLink = lastIndex(); // 12
    // Each icon has a link added over the same rectangle; the link is later in the list, so it is
    // tested first for clicks.
    g->AddControl(new BitmapControl(this, 38, 292, -1, video));
    overlayIndices_.videoIcon = lastIndex(); // 13
    g->AddControl(new URLControl(this, Bounds{38, 292, 73, 326}, kVideoAddress));
    overlayIndices_.videoLink = lastIndex(); // 14
    g->AddControl(new BitmapControl(this, 95, 292, -1, socialOne));
    overlayIndices_.socialOneIcon = lastIndex(); // 15
    g->AddControl(new URLControl(this, Bounds{95, 292, 129, 326}, kSocialOneAddress));
    overlayIndices_.socialOneLink = lastIndex(); // 16
    g->AddControl(new BitmapControl(this, 154, 292, -1, socialTwo));
    overlayIndices_.socialTwoIcon = lastIndex(); // 17
    g->AddControl(new URLControl(this, Bounds{154, 292, 188, 326}, kSocialTwoAddress));
    overlayIndices_.socialTwoLink = lastIndex(); // 18

    // Attached last, once every control and index is in place.
    AttachEditor(g);
}

// Records the state and hides or shows the two texts and the seven links and icons. The overlay
// image itself is drawn by the About button according to its own value.
void Grovane::SetAboutVisible(bool visible)
{
    aboutVisible_ = visible;
    const bool hide = !visible;
    // The constructor calls this with false after BuildEditor, so the overlay's contents start
    // hidden. Without an editor, the pointers are null and are skipped.
    if (siteTextControl_)
        siteTextControl_->SetHidden(hide);
    if (aboutTextControl_)
        aboutTextControl_->SetHidden(hide);
    Graphics* g = Editor();
    if (!g)
        return;
    // Each index is looked up, and skipped when ControlAt returns no control.
    for (int index : {overlayIndices_.siteLink, overlayIndices_.videoIcon, overlayIndices_.videoLink,
                      overlayIndices_.socialOneIcon, overlayIndices_.socialOneLink,
                      overlayIndices_.socialTwoIcon, overlayIndices_.socialTwoLink})
        if (Control* control = g->ControlAt(index))
            control->SetHidden(hide);
}

void Grovane::MoveControls(int paramIndex, double value)
{
    // Called by RestoreDefaults with the instance lock held; without an editor, nothing moves.
    if (Graphics* g = Editor())
        g->SetControlsFromParam(paramIndex, value, false);
}
