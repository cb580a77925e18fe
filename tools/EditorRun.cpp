/*
 * Opens a hosted plug-in's editor in an EditorHost window and keeps it running. RunEditor sizes
 * the window from the editor, opens the editor into it, and then alternates the plug-in's idle
 * call with message pumping in 10 ms steps. Scripted input is sent between those runs while an
 * optional RealtimeFeeder processes audio on its own thread. The window can be captured as an
 * RgbImage before the feeder is stopped and the editor closed. DescribeTicks summarises the timer
 * tick durations the host recorded.
 */
#include "tools/EditorRun.h"

#include "tools/DemoSignal.h"
#include "tools/validator/EditorHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{

// One editor frame. Frame counts in the options, the settle time after each input step and the
// budget in DescribeTicks are all counted in it.
constexpr int kFrameMs = 40;
// Largest width or height accepted from the editor; any larger answer is refused as an error.
constexpr int kMaxEditorSide = 8192;

// Processes the demo signal (looped) through the plug-in at the pace of real time.
class RealtimeFeeder
{
public:
    // The plug-in is resumed before the thread starts, so the thread's first Process call finds it
    // running.
    RealtimeFeeder(HostedEffect& plugin) : plugin_(plugin)
    {
        signal_ = MakeDemoSignal(plugin.SampleRate(), 8.0);
        plugin_.Resume();
        thread_ = std::thread([this] { Run(); });
    }
    ~RealtimeFeeder() { Stop(); }
    // A second call returns at once, since a joined thread is no longer joinable. The plug-in is
    // suspended only after the join, so no Process call can follow Suspend.
    void Stop()
    {
        if (!thread_.joinable())
            return;
        stop_ = true;
        thread_.join();
        plugin_.Suspend();
    }
    long long Blocks() const { return blocks_; }

private:
    void Run()
    {
        const int block = plugin_.BlockSize();
        const int ins = plugin_.InputCount();
        const int outs = plugin_.OutputCount();
        // There is at least one buffer per side, so the pointer arrays are never empty even for a
        // plug-in with no inputs or outputs.
        std::vector<std::vector<float>> in(static_cast<std::size_t>(std::max(ins, 1)),
                                           std::vector<float>(static_cast<std::size_t>(block)));
        std::vector<std::vector<float>> out(static_cast<std::size_t>(std::max(outs, 1)),
                                            std::vector<float>(static_cast<std::size_t>(block)));
        std::vector<float*> inPtrs;
        std::vector<float*> outPtrs;
        for (auto& c : in)
            inPtrs.push_back(c.data());
        for (auto& c : out)
            outPtrs.push_back(c.data());
        const std::size_t length = signal_.Frames();
        std::size_t position = 0;
        const auto start = std::chrono::steady_clock::now();
        while (!stop_)
        {
            for (int c = 0; c < ins; ++c)
            {
                // Input channel c reads signal channel c modulo the signal's channel count, so a
                // stereo signal feeding four inputs repeats left and right. The read index wraps
                // at the signal's end, so the signal loops.
                const auto& source = signal_.channels[static_cast<std::size_t>(c) % signal_.channels.size()];
                for (int i = 0; i < block; ++i)
                    in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                        static_cast<float>(source[(position + static_cast<std::size_t>(i)) % length]);
            }
            plugin_.Process(inPtrs.data(), outPtrs.data(), block);
            position = (position + static_cast<std::size_t>(block)) % length;
            ++blocks_;
            // The block's end in real time.
            const auto due = start + std::chrono::duration<double>(static_cast<double>(blocks_) * block /
                                                                   plugin_.SampleRate());
            // The deadline is counted from the start, not from the last wake, so a late wake does
            // not push later blocks back. With 512-frame blocks at 48000 Hz, block n is due n ×
            // 10.67 ms after start.
            std::this_thread::sleep_until(
                std::chrono::time_point_cast<std::chrono::steady_clock::duration>(due));
        }
    }

    HostedEffect& plugin_;
    AudioData signal_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Written by the feeder thread and read through Blocks from the caller's thread.
    std::atomic<long long> blocks_{0};
};

} // namespace

bool RunEditor(HostedEffect& plugin, const EditorRunOptions& options, EditorRunResult& result,
               std::string& error)
{
    // Each early return uses the comma operator to set error and answer false in one statement.
    if (!plugin.HasEditor())
        return error = "the plug-in has no editor", false;
    std::string whyNot;
    std::unique_ptr<EditorHost> host = EditorHost::Create(400, 300, whyNot);
    if (!host)
        return error = "no window for the editor: " + whyNot, false;

    // The rectangle before opening, and again after (some editors know it only then).
    auto readRect = [&]() -> bool
    {
        int w = 0, h = 0;
        // An editor that cannot report its size leaves the stored rectangle as it is; this is not
        // an error.
        if (!plugin.EditorSize(w, h))
            return true;
        if (w <= 0 || h <= 0 || w > kMaxEditorSide || h > kMaxEditorSide)
            return error = "the editor answers a size of " + std::to_string(w) + " x " + std::to_string(h),
                   false;
        // The window is resized only when the answer differs from the stored size. For a fresh
        // result that size is 0 x 0, so the first valid answer resizes the window.
        if (w != result.width || h != result.height)
            host->Resize(w, h);
        result.width = w;
        result.height = h;
        return true;
    };
    if (!readRect())
        return false;
    if (!plugin.OpenEditor(host->ParentHandle(), error))
        return false;
    // If the size after opening is refused, the already open editor is closed before failing.
    if (!readRect())
    {
        plugin.CloseEditor();
        return false;
    }
    // Neither query gave a size, so the window keeps the 400 x 300 it was created with.
    if (result.width == 0)
    {
        result.width = 400;
        result.height = 300;
    }

    std::unique_ptr<RealtimeFeeder> feeder;
    if (options.audio)
        feeder = std::make_unique<RealtimeFeeder>(plugin);
    auto run = [&](int milliseconds)
    {
        // Each 10 ms step is one idle call, then up to 10 ms of window messages. The loop stops
        // early once the window is closed; the default five frames (200 ms) make 20 steps.
        for (int t = 0; t < milliseconds && !host->Closed(); t += 10)
        {
            plugin.EditorIdle();
            host->Pump(10);
        }
    };

    bool ok = true;
    run(options.frames * kFrameMs);
    for (std::size_t i = 0; i < options.input.size() && ok && !host->Closed(); ++i)
    {
        const InputStep& step = options.input[i];
        if (step.kind == InputStep::kWait)
        {
            run(step.amount);
            continue;
        }
        if (!host->Send(step, whyNot))
        {
            error = "input step " + std::to_string(i + 1) + ": " + whyNot;
            ok = false;
            break;
        }
        run(2 * kFrameMs); // the editor's next ticks see the step
    }
    if (ok)
    {
        run(options.frames * kFrameMs);
        if (options.untilClosed)
        {
            const auto end =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(options.seconds);
            // A seconds value of zero or less sets no time limit, so only the window's closing
            // ends the loop.
            while (!host->Closed() && (options.seconds <= 0.0 || std::chrono::steady_clock::now() < end))
                run(100);
        }
        result.closedByUser = host->Closed();
        // A window the user closed has nothing to capture, so no image is set and no error is
        // raised.
        if (options.capture && !result.closedByUser)
        {
            CapturedPixels pixels;
            if (host->Capture(result.width, result.height, pixels, whyNot))
            {
                result.image = std::make_unique<RgbImage>(pixels.width, pixels.height, Rgb{});
                std::size_t k = 0;
                // Captured pixels are packed three bytes per pixel (red, green, blue), row after
                // row, so k advances by 3 per pixel.
                for (int y = 0; y < pixels.height; ++y)
                    for (int x = 0; x < pixels.width; ++x, k += 3)
                        result.image->SetPixel(x, y,
                                               Rgb{pixels.rgb[k], pixels.rgb[k + 1], pixels.rgb[k + 2]});
            }
            else
            {
                error = "cannot capture the editor: " + whyNot;
                ok = false;
            }
        }
    }
    // The audio thread is stopped before the editor closes, and its block count is read after the
    // join, so the count is final.
    if (feeder)
    {
        feeder->Stop();
        result.blocks = feeder->Blocks();
    }
    plugin.CloseEditor();
    // One more pump lets the window handle the messages produced by the close before the tick
    // times are read.
    host->Pump(10);
    result.tickMs = host->TickMilliseconds();
    return ok;
}

std::string DescribeTicks(const std::vector<double>& tickMs)
{
    if (tickMs.empty())
        return "no editor timer ticks seen (the editor may draw from a thread of its own)";
    // Works on a sorted copy. For an even count, the median taken is the upper of the two middle
    // values; with 4 ticks that is index 2.
    std::vector<double> sorted = tickMs;
    std::sort(sorted.begin(), sorted.end());
    char text[160];
    std::snprintf(text, sizeof text, "%zu ticks, median %.3f ms, slowest %.3f ms (frame budget %d ms)",
                  sorted.size(), sorted[sorted.size() / 2], sorted.back(), kFrameMs);
    return text;
}
