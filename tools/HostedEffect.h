#pragma once
// HostedEffect: one plug-in instance of any of the three formats this project hosts (VST2,
// AAX, RTAS), driven the way a host of its format drives it, behind one interface, so that
// rendering, response plots and benches work the same on every library. The format is
// told by the library's exports. Everything the plug-in answers is untrusted: counts and
// sizes are bounded, texts read within bounded buffers.
//
// Life: Load, Prepare (sample rate, block size; the instance exists from here on in AAX
// and RTAS, whose hosts give the rate at creation), parameters and state, Resume, Process
// blocks, Suspend. One thread drives an instance (the caller's, which is also its audio
// thread).

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class HostedPlugin;

// One call by which a plug-in writes text into memory of its host's, for checks of its
// bounds: the host hands it an area of room bytes; texts names each text field inside the
// area (offset, size in bytes) that must end within its field.
struct HostTextWrite
{
    std::string name; // the call as a report names it ("effGetParamName(1)")
    std::size_t room = 0;
    std::vector<std::pair<std::size_t, std::size_t>> texts;
    bool showsValue = false; // the text shows the parameter's current value
    // Makes the call into area (room bytes); false when the plug-in did not answer, so
    // that its fields need not hold a text.
    std::function<bool(void* area)> call;
};

// One edit of a parameter as the host sees it arrive from the plug-in (its editor): a
// gesture begun, a value set (normalized, the format's own scale), a gesture ended.
struct HostEdit
{
    enum Kind
    {
        kBegin,
        kSet,
        kEnd,
    };
    Kind kind = kSet;
    int index = -1; // the parameter, in this interface's order
    double value = 0.0;
};

enum class PluginFormat
{
    Vst2,
    Aax,
    Rtas,
};

// "VST2", "AAX", "RTAS".
const char* FormatName(PluginFormat format);

class HostedEffect
{
public:
    static constexpr int kMaxBlockSize = 1 << 20;
    static constexpr std::size_t kMaxStateBytes = std::size_t{256} << 20;

    // Loads the library at path as the format its exports name: VSTPluginMain or main
    // (VST2), the seven ACF entry points (AAX), the four RTAS entry routines (RTAS).
    // channels (1 or 2) chooses the AAX component or RTAS effect type of that channel
    // layout; a VST2 plug-in has its own counts. None with the reason in error: a missing
    // or unloadable file, a library exporting none of the three sets (the message names the
    // entry points it does have), or a plug-in that refuses to open.
    static std::unique_ptr<HostedEffect> Load(const std::string& path, int channels, std::string& error);
    // The format the library's exports name, or false with the reason (as Load's).
    static bool FormatOf(const std::string& path, PluginFormat& format, std::string& error);

    virtual ~HostedEffect() = default;
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    virtual PluginFormat Format() const = 0;
    // The name the plug-in gives itself (may be empty).
    virtual std::string Name() = 0;
    // How the library was entered, for a listing ("entry point VSTPluginMain").
    virtual std::string Origin() = 0;
    // The format's own facts for a listing, one "key  value" line each.
    virtual void Describe(std::ostream& out) = 0;

    // Sample rate (Hz, finite, 1 to 1e6) and largest block (frames, 1 to kMaxBlockSize);
    // 64-bit processing where the format has it. Only while suspended.
    virtual bool Prepare(double sampleRate, int blockSize, bool doublePrecision, std::string& error) = 0;
    virtual void Resume() = 0;
    virtual void Suspend() = 0;
    virtual bool Resumed() const = 0;
    // The transport back to sample 0.
    virtual void Rewind() = 0;
    // Process calls are made for live playback (true) or offline rendering.
    virtual void SetRealtime(bool realtime) = 0;
    virtual double SampleRate() const = 0;
    virtual int BlockSize() const = 0;
    virtual int InputCount() const = 0;
    virtual int OutputCount() const = 0;
    virtual bool CanDouble() const = 0;

    // One block: InputCount() and OutputCount() buffers of at least frames samples.
    // Refused (false) when not resumed or frames is outside 1..BlockSize().
    virtual bool Process(float** inputs, float** outputs, int frames) = 0;
    virtual bool ProcessDouble(double** inputs, double** outputs, int frames) = 0;

    // Parameters in the format's order. Normalized values are the format's own (0 to 1).
    virtual int ParamCount() = 0;
    virtual std::string ParamName(int index) = 0;
    // The value as the plug-in shows it, and its unit (empty where the format keeps the
    // unit in the text).
    virtual std::string ParamDisplay(int index) = 0;
    virtual std::string ParamLabel(int index) = 0;
    virtual double GetParameter(int index) = 0;
    // Refused for an index outside the list or a value that is not a number in 0..1.
    virtual bool SetParameter(int index, double normalized) = 0;
    // Sets a parameter from a plain text as the plug-in shows its values ("80" for 80 Hz):
    // the plug-in's own parser where the format has one, else the value whose display
    // reads so. False when the plug-in refuses it or no value shows it.
    virtual bool SetParameterText(int index, const std::string& text) = 0;
    // A parameter the host keeps itself, apart from the plug-in's state (AAX's master
    // bypass): a host saves and restores it beside the state chunk.
    virtual bool HostKeeps(int) { return false; }
    // Hands value to the plug-in as it stands, with no check of its range, as a faulty
    // host's call would: VST2 and AAX take it as a number; RTAS as a control position, a
    // value outside 0..1 going as far past the end, one that is not a number to the
    // position's extremes. For checks of the plug-in's own bounds.
    virtual void SetParameterUnchecked(int index, double value) = 0;
    // The calls by which the plug-in writes texts into host memory: its own (parameter -1)
    // or one parameter's. Each call is made afresh on every use.
    virtual std::vector<HostTextWrite> TextWrites(int parameter) = 0;
    // Index from a decimal index or a parameter name (case-insensitive, trimmed); -1 when
    // none.
    int FindParameter(const std::string& indexOrName);

    // The plug-in's state as the format hands it to a host (VST2: the bank chunk, or the
    // program chunk when bank is false; AAX and RTAS: their one chunk's data).
    virtual bool GetState(bool bank, std::vector<std::uint8_t>& state, std::string& error) = 0;
    // accepted: the plug-in's verdict.
    virtual bool SetState(bool bank, const std::vector<std::uint8_t>& state, bool& accepted,
                          std::string& error) = 0;

    // The plug-in's editor, opened into a window of the host's: whether it has one; its
    // size in pixels (false while it names none: some editors know it only once open);
    // opened into parent (an HWND, or an X11 window id); idle time from the host's
    // user-interface thread; closed (the parent window stays). [the thread that owns the
    // parent window]
    virtual bool HasEditor() = 0;
    virtual bool EditorSize(int& width, int& height) = 0;
    virtual bool OpenEditor(void* parent, std::string& error) = 0;
    virtual void EditorIdle() = 0;
    virtual void CloseEditor() = 0;

    // Receives every edit the plug-in reports to its host, on the thread the plug-in reports
    // it from (often the editor's own): VST2 begin/automate/end, AAX touch/set request/
    // release, RTAS touch/set/release notes. Replaces the previous observer; none stops
    // them. The observer must be safe on any thread. [set while no editor is open]
    using EditObserver = std::function<void(const HostEdit& edit)>;
    virtual void SetEditObserver(EditObserver observer) = 0;

    // An address inside the plug-in's library (one of its entry points), for tools that
    // examine its module (its import table).
    virtual const void* ModuleAddress() = 0;

    // The VST2 host behind a VST2 instance (programs, raw calls), else none.
    virtual HostedPlugin* Vst2() { return nullptr; }

protected:
    HostedEffect() = default;
    // SetParameterText for formats without a parser: the value whose display reads text
    // (a number, as the display's first number), found by bisection over the display.
    bool SetParameterTextByDisplay(int index, const std::string& text);
};
