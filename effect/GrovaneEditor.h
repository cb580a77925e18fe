#pragma once
// Pieces of Grovane's editor that do not need the plug-in object: its size, the artwork's
// resource IDs, and the About overlay's texts.

#include <cstdint>
#include <string>

namespace grovane_editor
{

constexpr int kWidth = 224;
constexpr int kHeight = 434;
constexpr int kFrameRate = 25;

// "PNG" resources of the library (effect/resources/Grovane.rc).
enum ResourceId : int
{
    kBackgroundId = 101,
    kKnobId = 102,
    kFaderHandleId = 103,
    kAboutLabelId = 104,
    kAboutOverlayId = 105,
    kResetId = 106,
    kVideoIconId = 107,
    kSocialTwoIconId = 108,
    kSocialOneIconId = 109,
};

// What the About overlay's link line shows, and where the four links lead.
inline constexpr char kSiteText[] = "tessaly.example";
inline constexpr char kSiteAddress[] = "https://tessaly.example/";
inline constexpr char kVideoAddress[] = "https://video.example/@tessaly";
inline constexpr char kSocialOneAddress[] = "https://friends.example/tessaly";
inline constexpr char kSocialTwoAddress[] = "https://chirp.example/tessaly";

// The About overlay's text for a plug-in of format code `format` (PluginBase::Format;
// formatName is used for codes that are not one of the three deliverables), packed version
// 0xMMmmpp, built with pointers of pointerBits bits: product name, version, format and
// word size, copyright and credits, one item per line.
std::string AboutText(int format, const char* formatName, int32_t version, int pointerBits);

} // namespace grovane_editor
