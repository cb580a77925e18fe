/*
 * Runs three concurrency checks on one effect. In the first, several threads call one instance at
 * once while a monitor watches each thread's progress counter. In the second, a host answers the
 * effect's automation by setting the parameter again from inside the callback while audio runs on
 * its own thread. In the third, sixteen instances render together and each output must match a
 * lone instance exactly. Every thread body runs in a Worker; WaitAll polls the workers' done flags
 * and Finish joins or detaches each one. Data shared with the workers lives in shared_ptrs, and on
 * a deadlock the instances are released rather than destroyed.
 */
#include "tools/validator/CheckSupport.h"
#include "tools/validator/Checks.h"
#include "tools/validator/EditorHost.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A thread any check can abandon: when the plug-in deadlocks it, the check reports so and
// leaves the thread (and the instance it uses) behind instead of hanging with it.
class Worker
{
public:
    // The done flag has its own shared_ptr, copied into the lambda, so a detached thread can still
    // write it after this Worker is gone.
    template <typename Body> explicit Worker(Body body) : done_(std::make_shared<std::atomic<bool>>(false))
    {
        thread_ = std::thread(
            [done = done_, body = std::move(body)]() mutable
            {
                // The flag turns true only after body returns, so a body stuck inside the effect
                // leaves Done false for good; that is how the callers recognise a stuck thread.
                body();
                *done = true;
            });
    }
    bool Done() const { return *done_; }
    // Joins when finished; otherwise detaches and answers false.
    bool JoinOrAbandon()
    {
        // Join is called only once the flag is set, so it waits at most for the lambda's last
        // step. Detaching the rest keeps the std::thread destructor from terminating the program
        // on a joinable thread.
        if (Done())
        {
            thread_.join();
            return true;
        }
        thread_.detach();
        return false;
    }

private:
    std::shared_ptr<std::atomic<bool>> done_;
    std::thread thread_;
};

// First fault from any thread.
class SharedFault
{
public:
    void Set(const std::string& fault)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Later faults are dropped, so Get answers the first message any thread reported.
        if (fault_.empty())
            fault_ = fault;
    }
    std::string Get()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return fault_;
    }

private:
    std::mutex mutex_;
    std::string fault_;
};

// Waits until every worker has finished or timeout passes; false on timeout.
bool WaitAll(std::vector<std::unique_ptr<Worker>>& workers, std::chrono::duration<double> timeout)
{
    // The deadline is fixed once, before polling. Workers that all finish within 12 ms are seen
    // after about three 5 ms sleeps.
    const auto end = Clock::now() + timeout;
    for (;;)
    {
        bool all = true;
        for (auto& worker : workers)
            all = all && worker->Done();
        if (all)
            return true;
        // This test comes after the done test, so workers found finished on the last pass still
        // count. A zero timeout makes exactly one pass.
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

// Joins finished workers, abandons the rest; answers how many were abandoned.
int Finish(std::vector<std::unique_ptr<Worker>>& workers)
{
    int abandoned = 0;
    for (auto& worker : workers)
        abandoned += worker->JoinOrAbandon() ? 0 : 1;
    return abandoned;
}
// Opens the plug-in's editor in a window of this thread and drags over a grid of points,
// as a user moving its controls would; answers how many drags reached a window of the
// editor (0 without an editor or where this host cannot send input).
int DragOverEditor(HostedEffect& plugin)
{
    if (!plugin.HasEditor())
        return 0;
    std::string whyNot;
    // The window is created on this thread, which therefore owns it and must pump it.
    std::unique_ptr<EditorHost> host = EditorHost::Create(400, 300, whyNot);
    if (!host)
        return 0;
    int width = 400;
    int height = 300;
    int w = 0, h = 0;
    // The editor's own size is used only when both sides lie in 1..8192; otherwise the 400×300
    // default stays.
    if (plugin.EditorSize(w, h) && w > 0 && h > 0 && w <= 8192 && h <= 8192)
    {
        width = w;
        height = h;
        host->Resize(width, height);
    }
    std::string error;
    if (!plugin.OpenEditor(host->ParentHandle(), error))
        return 0;
    // This lets creation and paint messages reach the editor before the first drag.
    host->Pump(50);
    int drags = 0;
    constexpr int kGrid = 6;
    for (int gx = 0; gx < kGrid; ++gx)
        for (int gy = 0; gy < kGrid; ++gy)
        {
            // The points are the centres of a 6×6 grid of cells. For width 400, gx = 0 gives
            // 400/12 = 33 and gx = 5 gives 11·400/12 = 366.
            const int x = (2 * gx + 1) * width / (2 * kGrid);
            const int y = (2 * gy + 1) * height / (2 * kGrid);
            // Each drag goes 5 px right and 40 px up from its point, and the count grows only when
            // Drag reports a window of the editor was hit.
            drags += host->Drag(x, y, x + 5, y - 40) ? 1 : 0;
            // Idling and a short pump after every drag let the editor react and redraw before the
            // next one.
            plugin.EditorIdle();
            host->Pump(5);
        }
    // The editor is closed, and its close messages pumped, before host is destroyed on return.
    plugin.CloseEditor();
    host->Pump(10);
    return drags;
}
} // namespace

CheckResult CheckThreadSafety(const std::string& path, const ValidatorOptions& options)
{
    // Small blocks make the audio thread call Process often while the other threads run.
    constexpr int kFrames = 32;
    std::string fault;
    std::unique_ptr<HostedEffect> owned = StartPlugin(path, kRate, kFrames, false, fault);
    if (!owned)
        return {false, fault};
    struct State
    {
        std::atomic<bool> stop{false};
        std::atomic<long long> blocks{0}, changes{0}, reads{0}, ticks{0};
        SharedFault fault;
    };
    // Every worker captures this shared_ptr, so the stop flag, counters and fault outlive this
    // function when a worker is abandoned.
    auto state = std::make_shared<State>();
    HostedEffect* plugin = owned.get();
    // The editor's thread: the editor open in a window of its own thread, ticked as a host's
    // user-interface thread does, where this host can show windows.
    std::string noEditor;
    // The editor thread runs only when the effect has an editor and windows can be made here;
    // noEditor keeps the reason for the summary.
    const bool editor = plugin->HasEditor() && EditorHost::Available(noEditor);
    if (!plugin->HasEditor())
        noEditor = "no editor";
    std::vector<std::unique_ptr<Worker>> workers;
    workers.push_back(std::make_unique<Worker>(
        [state, plugin]
        {
            HostBuffers<float> in(plugin->InputCount(), kFrames);
            HostBuffers<float> out(plugin->OutputCount(), kFrames);
            // The test signal holds 48000 frames per channel.
            const Signal noise = TestSignal(plugin->InputCount(), 48000, kRate, 139);
            std::size_t at = 0;
            while (!state->stop)
            {
                in.Load(noise, at, kFrames);
                // The read position steps by 32 and wraps modulo 48000 − 32 = 47968, so Load never
                // reads past the end. After 1499 blocks, at is back to 0.
                at = (at + kFrames) % (noise[0].size() - kFrames);
                plugin->Process(in.Pointers(), out.Pointers(), kFrames);
                // Every output sample is checked, but SharedFault keeps only the first non-finite
                // one.
                for (int c = 0; c < plugin->OutputCount(); ++c)
                    for (int i = 0; i < kFrames; ++i)
                        if (!std::isfinite(out.Channel(c)[i]))
                            state->fault.Set(
                                Format("non-finite output %s in block %lld while other threads called",
                                       SampleText(out.Channel(c)[i]).c_str(), state->blocks.load()));
                // The monitor below reads this counter to decide whether the audio thread still
                // moves.
                ++state->blocks;
            }
        }));
    workers.push_back(std::make_unique<Worker>(
        [state, plugin]
        {
            Noise random(149u);
            while (!state->stop)
            {
                for (int i = 0; i < plugin->ParamCount(); ++i)
                {
                    // Each parameter is set and then read back at once. The read must be finite
                    // and within 0..1 even while the other threads call in.
                    plugin->SetParameter(i, 0.5 + 0.5 * random.Next());
                    const double value = plugin->GetParameter(i);
                    if (!std::isfinite(value) || value < 0.0 || value > 1.0)
                        state->fault.Set(Format("getParameter(%d) = %s under concurrent calls", i,
                                                SampleText(value).c_str()));
                }
                // One count stands for a full pass over all parameters.
                ++state->changes;
                std::this_thread::yield();
            }
        }));
    workers.push_back(std::make_unique<Worker>(
        [state, plugin]
        {
            std::string error;
            std::vector<std::uint8_t> chunk;
            while (!state->stop)
            {
                for (int i = 0; i < plugin->ParamCount(); ++i)
                    plugin->ParamDisplay(i);
                plugin->GetState(false, chunk, error);
                // The state saved is restored at once, as a host's undo or preset recall does.
                bool accepted = false;
                // State is read with both flag values, but only the state read with true is
                // written back.
                if (plugin->GetState(true, chunk, error))
                    plugin->SetState(true, chunk, accepted, error);
                ++state->reads;
                std::this_thread::yield();
            }
        }));
    if (editor)
        workers.push_back(std::make_unique<Worker>(
            [state, plugin]
            {
                std::string error;
                std::unique_ptr<EditorHost> host = EditorHost::Create(400, 300, error);
                int width = 0, height = 0;
                // The editor's size is applied only within the same 1..8192 bounds that
                // DragOverEditor uses.
                if (host && plugin->EditorSize(width, height) && width > 0 && height > 0 && width <= 8192 &&
                    height <= 8192)
                    host->Resize(width, height);
                // Without a window the editor is not opened, but EditorIdle is still called and
                // ticks still counted.
                const bool open = host && plugin->OpenEditor(host->ParentHandle(), error);
                while (!state->stop)
                {
                    plugin->EditorIdle();
                    if (host)
                        host->Pump(5);
                    else
                        std::this_thread::sleep_for(5ms);
                    ++state->ticks;
                }
                if (open)
                    plugin->CloseEditor();
            }));
    else
        state->ticks = -1;
    // Every thread must keep moving; one that stands still for this long is stuck.
    constexpr auto kStall = 5s;
    // The editor's slot in the arrays below is watched only when its thread exists.
    const int threads = editor ? 4 : 3;
    SetStep("%d threads calling the plug-in for %g s", threads, options.threadSeconds);
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(options.threadSeconds);
    // Every start value lies below what the counters can first show (0 for a running thread), so
    // the first sample always counts as movement and stamps moved.
    long long last[4] = {-1, -1, -1, -2};
    Clock::time_point moved[4] = {start, start, start, start};
    const char* names[4] = {"audio", "automation", "display and state", "editor"};
    std::string stuck;
    // Monitoring ends at the deadline or at the first pass that finds a stuck thread.
    while (Clock::now() < end && stuck.empty())
    {
        std::this_thread::sleep_for(20ms);
        // A snapshot of all four counters is taken every 20 ms.
        const long long now[4] = {state->blocks, state->changes, state->reads, state->ticks};
        for (int t = 0; t < threads; ++t)
        {
            // Any change, even a counter wrapping, restarts that thread's stall clock.
            if (now[t] != last[t])
            {
                last[t] = now[t];
                moved[t] = Clock::now();
            }
            else if (Clock::now() - moved[t] > kStall)
            {
                // If several threads stall in the same pass, the last one checked is the one
                // named.
                stuck = names[t];
            }
        }
    }
    // Each worker loop tests this flag at its top, so a thread inside a blocked effect call never
    // sees it.
    state->stop = true;
    // WaitAll gives every worker another kStall to leave its loop. With threadSeconds below 5 the
    // loop above cannot name a stalled thread, so only this wait catches it.
    if (!stuck.empty() || !WaitAll(workers, kStall))
    {
        // Finished workers are joined and the rest detached; owned is then released, so the
        // instance is never destroyed under a thread still inside it.
        Finish(workers);
        // The plug-in is left as it is: its threads may still hold it.
        static_cast<void>(owned.release());
        // The thread is named when the monitor found it; a timeout in WaitAll names all four
        // candidates.
        return {
            false,
            Format("deadlock: the %s thread made no progress for %lld s (%lld blocks, %lld parameter rounds, "
                   "%lld text and state rounds)",
                   stuck.empty() ? "audio, automation, display or editor" : stuck.c_str(),
                   static_cast<long long>(kStall.count()), state->blocks.load(), state->changes.load(),
                   state->reads.load())};
    }
    // Every worker has been joined here, so the counters and the fault no longer change.
    Finish(workers);
    const std::string problem = state->fault.Get();
    if (!problem.empty())
        return {false, problem};
    const std::string ticks = editor ? Format(", %lld editor ticks", state->ticks.load())
                                     : Format("; editor not ticked: %s", noEditor.c_str());
    return {true,
            Format("%g s on %s threads: %lld blocks of %d frames, %lld parameter rounds, %lld display and "
                   "state save/restore rounds%s; no crash, no deadlock, output finite",
                   options.threadSeconds, editor ? "four" : "three", state->blocks.load(), kFrames,
                   state->changes.load(), state->reads.load(), ticks.c_str())};
}

CheckResult CheckHostReentry(const std::string& path, const ValidatorOptions&)
{
    std::string fault;
    // The instance is started with kBlock frames, the same block size the audio thread below uses.
    std::unique_ptr<HostedEffect> owned = StartPlugin(path, kRate, kBlock, false, fault);
    if (!owned)
        return {false, fault};
    HostedEffect* plugin = owned.get();
    struct State
    {
        std::atomic<bool> stop{false};
        // The audio thread's id lets the observer tell whether an edit arrives on that thread.
        std::atomic<std::thread::id> audio{};
        std::atomic<long long> automations{0}, fromAudio{0}, reentries{0}, edits{0}, hostCalls{0}, blocks{0};
        // This stays −1 until the first edit seen on the audio thread stores its index.
        std::atomic<int> firstAudioIndex{-1};
        std::atomic<int> drags{0};
    };
    auto state = std::make_shared<State>();
    // A host whose answer to an edit from the plug-in (VST2 audioMasterAutomate, AAX set
    // request, RTAS set note) is to set the parameter right away, as hosts that echo
    // automation to their own controls do.
    plugin->SetEditObserver(
        [state, plugin](const HostEdit& edit)
        {
            // The depth is per thread. An edit raised while the observer is already answering one
            // on this thread is counted but not answered, so the re-entry goes only one level
            // deep.
            static thread_local int depth = 0;
            const bool onAudio = std::this_thread::get_id() == state->audio.load();
            if (edit.kind == HostEdit::kSet)
                ++state->automations;
            else
                ++state->edits;
            if (onAudio)
            {
                int none = -1;
                // The exchange from −1 succeeds only once, so the first index from the audio
                // thread is kept and later ones are ignored.
                state->firstAudioIndex.compare_exchange_strong(none, edit.index);
                ++state->fromAudio;
            }
            // Only sets with an index in range and a value in 0..1 are answered; an index equal to
            // ParamCount, or a value of 1.2, is counted but left unanswered.
            if (edit.kind == HostEdit::kSet && depth == 0 && edit.index >= 0 &&
                edit.index < plugin->ParamCount() && edit.value >= 0.0 && edit.value <= 1.0)
            {
                ++depth;
                // The parameter is set from inside the effect's own call to the host, which is the
                // re-entry under test.
                SetParameterRaw(*plugin, edit.index, edit.value);
                --depth;
                ++state->reentries;
            }
        });
    std::vector<std::unique_ptr<Worker>> audio;
    audio.push_back(std::make_unique<Worker>(
        [state, plugin]
        {
            // The id is stored before anything else, because the main thread below waits for it.
            state->audio = std::this_thread::get_id();
            HostBuffers<float> in(plugin->InputCount(), kBlock);
            HostBuffers<float> out(plugin->OutputCount(), kBlock);
            // One block of the signal is loaded once and processed again and again.
            const Signal noise = TestSignal(plugin->InputCount(), kBlock, kRate, 151);
            in.Load(noise, 0, kBlock);
            while (!state->stop)
            {
                plugin->Process(in.Pointers(), out.Pointers(), kBlock);
                ++state->blocks;
                std::this_thread::sleep_for(1ms);
            }
        }));
    // Until the id is stored, no edit can be recognised as coming from the audio thread, so the
    // host calls start only after it is set.
    while (state->audio.load() == std::thread::id{})
        std::this_thread::yield();
    // What a host's user-interface thread does that may make a plug-in automate: values,
    // texts, programs, state.
    std::vector<std::unique_ptr<Worker>> host;
    host.push_back(std::make_unique<Worker>(
        [state, plugin]
        {
            std::string error;
            // At least a second of it, so that many blocks run meanwhile.
            const auto until = Clock::now() + 1s;
            // There are at least 8 rounds and at least one second of them: fast rounds repeat
            // until the second has passed, and slow ones stop after 8.
            for (int round = 0; round < 8 || Clock::now() < until; ++round)
            {
                for (int i = 0; i < plugin->ParamCount(); ++i)
                {
                    // Each parameter goes through four values and then a text round trip of its
                    // own display.
                    for (float value : {0.0f, 0.25f, 0.5f, 1.0f})
                    {
                        plugin->SetParameter(i, value);
                        ++state->hostCalls;
                    }
                    plugin->SetParameterText(i, plugin->ParamDisplay(i));
                    ++state->hostCalls;
                }
                // Programs are stepped only through the Vst2 view, at most 16 of them.
                if (HostedPlugin* vst2 = plugin->Vst2())
                    for (int p = 0; p < std::min(vst2->ProgramCount(), 16); ++p)
                    {
                        vst2->SetProgram(p);
                        ++state->hostCalls;
                    }
                std::vector<std::uint8_t> chunk;
                bool accepted = false;
                if (plugin->GetState(false, chunk, error))
                    plugin->SetState(false, chunk, accepted, error);
                // This counts as two calls whether or not reading the state succeeded.
                state->hostCalls += 2;
            }
            // The editor drags run last, on this thread, so the window belongs to it.
            state->drags = DragOverEditor(*plugin);
        }));
    SetStep("host calls with re-entrant automation");
    constexpr auto kLimit = 30s;
    // The host thread gets 30 s. The audio thread is stopped only afterwards, and it is waited for
    // only if the host finished.
    const bool hostFinished = WaitAll(host, kLimit);
    state->stop = true;
    const bool audioFinished = hostFinished && WaitAll(audio, 5s);
    if (!hostFinished || !audioFinished)
    {
        Finish(host);
        Finish(audio);
        // The instance is released, not destroyed, because a detached thread may still be inside
        // it.
        static_cast<void>(owned.release());
        return {
            false,
            Format("deadlock: the %s thread stuck for %lld s after %lld host calls, %lld automation calls "
                   "(%lld answered with setParameter)",
                   hostFinished ? "audio" : "host", static_cast<long long>(hostFinished ? 5 : kLimit.count()),
                   state->hostCalls.load(), state->automations.load(), state->reentries.load())};
    }
    Finish(host);
    Finish(audio);
    // The observer is removed after every thread is joined and before owned destroys the instance
    // on return.
    plugin->SetEditObserver(nullptr);
    // Any edit from the audio thread fails the check, even when nothing deadlocked.
    if (state->fromAudio > 0)
        return {false, Format("%lld automation or edit calls from the audio thread (first for parameter %d)",
                              state->fromAudio.load(), state->firstAudioIndex.load())};
    const std::string drags =
        state->drags > 0 ? Format(" and %d drags over the editor", state->drags.load()) : std::string();
    // Passing without automation still confirms that host calls made during processing did not
    // deadlock.
    if (state->automations == 0)
        return {true,
                Format("no automation sent in answer to %lld host calls%s while processing (%lld blocks); "
                       "re-entry not exercised, no deadlock",
                       state->hostCalls.load(), drags.c_str(), state->blocks.load())};
    return {
        true,
        Format("%lld automation calls (after %lld host calls%s), %lld answered at once with setParameter, "
               "%lld edit brackets; none from the audio thread; no deadlock",
               state->automations.load(), state->hostCalls.load(), drags.c_str(), state->reentries.load(),
               state->edits.load())};
}

CheckResult CheckManyInstances(const std::string& path, const ValidatorOptions&)
{
    constexpr int kInstances = 16;
    std::string fault;
    // The instances exist first, so that the library stays loaded: state one instance
    // leaves in the library's globals then reaches the others.
    std::vector<std::unique_ptr<HostedEffect>> plugins;
    for (int k = 0; k < kInstances; ++k)
    {
        SetStep("starting instance %d of %d", k + 1, kInstances);
        plugins.push_back(StartPlugin(path, kRate, kBlock, false, fault));
        if (!plugins.back())
            return {false, Format("instance %d: %s", k + 1, fault.c_str())};
    }
    Signal expected;
    // The input is one second long: kRate frames.
    const Signal input = TestSignal(plugins.front()->InputCount(), static_cast<int>(kRate), kRate, 157);
    {
        // The lone instance lives in its own scope, so it is destroyed before the instances render
        // in parallel.
        std::unique_ptr<HostedEffect> lone = StartPlugin(path, kRate, kBlock, false, fault);
        if (!lone)
            return {false, fault};
        std::string error;
        SetStep("a lone instance processing");
        if (!Render(*lone, input, expected, FixedBlocks(kBlock), {}, error))
            return {false, "a lone instance: " + error};
    }
    struct State
    {
        std::atomic<int> ready{0};
        std::vector<Signal> outputs;
        std::vector<std::string> errors;
    };
    auto state = std::make_shared<State>();
    // Both vectors are sized before any thread starts, so each worker writes only its own slot and
    // no lock is needed.
    state->outputs.resize(kInstances);
    state->errors.resize(kInstances);
    auto shared = std::make_shared<Signal>(input);
    std::vector<std::unique_ptr<Worker>> workers;
    for (int k = 0; k < kInstances; ++k)
    {
        HostedEffect* plugin = plugins[static_cast<std::size_t>(k)].get();
        workers.push_back(std::make_unique<Worker>(
            [state, shared, plugin, k]
            {
                // All start together, so that the instances really process at once.
                ++state->ready;
                // This is a spin barrier: no thread renders until all 16 have incremented ready.
                while (state->ready < kInstances)
                    std::this_thread::yield();
                Render(*plugin, *shared, state->outputs[static_cast<std::size_t>(k)], FixedBlocks(kBlock), {},
                       state->errors[static_cast<std::size_t>(k)]);
            }));
    }
    SetStep("16 instances processing at once");
    // If any instance has not finished within 60 s, the check reports a deadlock.
    if (!WaitAll(workers, 60s))
    {
        Finish(workers);
        // Every instance is released, since any of them may still be in use by a detached thread.
        for (auto& plugin : plugins)
            static_cast<void>(plugin.release());
        return {false, "deadlock: 16 instances processing at once did not finish within 60 s"};
    }
    Finish(workers);
    for (int k = 0; k < kInstances; ++k)
    {
        const std::size_t i = static_cast<std::size_t>(k);
        if (!state->errors[i].empty())
            return {false, Format("instance %d: %s", k + 1, state->errors[i].c_str())};
        // Exact equality is required, so any difference at all fails the instance.
        const double difference = MaxDifference(state->outputs[i], expected);
        if (difference != 0.0)
            return {false, Format("instance %d of %d processing at once differs from a lone instance by %.3g",
                                  k + 1, kInstances, difference)};
    }
    return {true, Format("%d instances on %d threads, 1 s each: output identical to a lone instance",
                         kInstances, kInstances)};
}
