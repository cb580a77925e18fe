#pragma once
// MeterBar: the vertical level bar of the IN and OUT meters. It reads a linear level
// (1.0 = full scale) written by the audio thread and draws a bar rising from the bottom
// of its bounds, whose top moves linearly in decibels from 0 dBFS at the control's top to
// floorDb at its bottom; the colour runs from light blue for quiet signals through pink to
// red at full scale. It is redrawn on every editor tick, whether or not the level moved.
//
// Threads: editor thread. The level is an atomic double the audio thread stores once per
// block; it is read without a lock (relaxed), so a reading is at most one block old. Levels that are not a
// finite positive number draw an empty bar.

#include "graphics/Control.h"
#include "raster/PackedPixel.h"

#include <atomic>

class MeterBar : public Control
{
public:
    // Bounds (x, y, x + width, y + height), no parameter. levelSource is borrowed and must
    // outlive the control (none draws an empty bar); floorDb is negative (-72 in the
    // effect).
    MeterBar(PluginBase* plug, int x, int y, int width, int height, const std::atomic<double>* levelSource,
             double floorDb);
    ~MeterBar() override;

    // One rectangle fill on the editor surface with source alpha; answers true.
    bool Render(Graphics& graphics) override;
    // Always true: the meter follows the audio, not the parameters.
    bool NeedsRedraw() override;

    // The bar for a level inside a control of the given height (pixels): the offset of its
    // top from the control's top, and its colour (alpha 225). A height equal to the
    // control's height means no bar. Pure functions of their arguments.
    static int BarTopOffset(double level, double floorDb, int height);
    static PackedPixel BarColour(double level);

private:
    const std::atomic<double>* levelSource;
    double floorDb;
};
