#include "effect/MeterBar.h"

#include "graphics/Graphics.h"
#include "raster/FillBitmap.h"

#include <cmath>

namespace
{

// The smallest share of the height the bar leaves empty at its top: a full-scale level
// fills the control.
constexpr double kMinEmptyShare = 0.0000001;

// Limits a channel in double precision before it becomes an integer, so no level, however
// large, converts an out-of-range double; NaN counts as 0.
int ChannelFrom(double c)
{
    if (!(c > 0.0))
        return 0;
    if (c > 255.0)
        return 255;
    return static_cast<int>(c);
}

// Whether the level can be shown: NaN, infinities, zero and negative levels cannot.
bool Showable(double level)
{
    return level > 0.0 && std::isfinite(level);
}

} // namespace

MeterBar::MeterBar(PluginBase* plug, int x, int y, int width, int height,
                   const std::atomic<double>* levelSource, double floorDb)
    : Control(plug, Bounds{x, y, x + width, y + height}, -1), levelSource(levelSource), floorDb(floorDb)
{
}

MeterBar::~MeterBar() = default;

int MeterBar::BarTopOffset(double level, double floorDb, int height)
{
    if (!Showable(level) || !(floorDb < 0.0))
        return height;
    // 0 at 0 dBFS, 1 at the floor; limited before it scales the height.
    double f = std::log10(level) * 20.0 / floorDb;
    if (f > 1.0)
        f = 1.0;
    if (f < kMinEmptyShare)
        f = kMinEmptyShare;
    return static_cast<int>(height * f);
}

PackedPixel MeterBar::BarColour(double level)
{
    const int red = ChannelFrom((4.0 * level - 1.0) * 255.0);
    const int blue = ChannelFrom((2.0 - 2.0 * level) * 255.0);
    const int green = static_cast<int>(blue * 0.588);
    return MakePackedPixel(225, red, green, blue);
}

bool MeterBar::Render(Graphics& graphics)
{
    const double level = levelSource ? levelSource->load(std::memory_order_relaxed) : 0.0;
    const int height = bounds.Height();
    const int offset = BarTopOffset(level, floorDb, height);
    if (offset >= height)
        return true;
    const int top = bounds.top + offset;
    FillBitmapRect(graphics.Surface(), bounds.left, top, bounds.Width(), bounds.bottom - top,
                   BarColour(level), 1.0f, BlendUseSourceAlpha);
    return true;
}

bool MeterBar::NeedsRedraw()
{
    return true;
}
