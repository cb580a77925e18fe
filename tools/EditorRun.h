#pragma once
// Running a hosted plug-in's editor in a real window of this program: opened as a host
// of its format opens it (its size, then opened into a window of that size), kept alive
// with window messages and the format's idle calls, optionally fed the demo signal in real time from
// a second thread (so that meters move), driven by scripted input, read back as pixels,
// and closed. Windows: a Win32 window; Linux: an X11 window on DISPLAY
// (scripted input through the server's XTEST extension). [the calling thread owns the
// window]

#include "tools/HostedEffect.h"
#include "tools/InputScript.h"
#include "tools/RgbImage.h"

#include <memory>
#include <string>
#include <vector>

struct EditorRunOptions
{
    // Editor frames (of 40 ms) to run before the input and again after it.
    int frames = 5;
    // Feed the demo signal through the plug-in in real time while the editor runs.
    bool audio = false;
    std::vector<InputStep> input;
    // Keep running after that until the window is closed, or for this many seconds when
    // positive.
    bool untilClosed = false;
    double seconds = 0.0;
    // Read the editor's pixels back before closing.
    bool capture = false;
};

struct EditorRunResult
{
    int width = 0;
    int height = 0;
    // The editor's pixels (when captured).
    std::unique_ptr<RgbImage> image;
    // Duration of each editor timer tick seen, in milliseconds.
    std::vector<double> tickMs;
    // Blocks processed by the audio thread.
    long long blocks = 0;
    bool closedByUser = false;
};

// The plug-in must be open and prepared (suspended); it is resumed for audio and left
// suspended. Answers false with the reason in error.
bool RunEditor(HostedEffect& plugin, const EditorRunOptions& options, EditorRunResult& result,
               std::string& error);

// "N ticks, median X ms, slowest Y ms" for the tick durations, or a note that none were
// seen.
std::string DescribeTicks(const std::vector<double>& tickMs);
