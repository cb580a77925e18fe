#pragma once
// The RTAS plug-in library as a plug-in builds on it: process, effect-type and group base
// classes, the host control classes with their value conversions, the resource-context
// switch, and the host services the library reaches through the host's libraries.
// The host-facing side (entry routines, routines by selector, records) is in
// RtasPlugInLibrary.h.
//
// A plug-in supplies two functions the library calls: RtasCreateGroup (the group factory,
// called by NewPlugIn) and, through each effect type, a process factory.
//
// Threads: the library calls a process's requests on the host's user-interface thread,
// except RenderAudio (real-time thread). The library takes no lock of its own; a process
// that shares state between the two threads locks it itself.

#include "formats/rtas/library/CustomView.h"
#include "formats/rtas/library/RtasPlugInLibrary.h"

#include <atomic>
#include <cstdint>

// ---- Host controls ----

// A host control: ID, names, 32-bit value with its default and range, automatable flag.
// Values set on it are limited to its range. The value may be read on the real-time
// thread while the user-interface thread sets it (the bypass control).
class CPluginControl
{
public:
    CPluginControl(int32_t id, const char* names, int32_t defaultValue, bool automatable);
    virtual ~CPluginControl();
    CPluginControl(const CPluginControl&) = delete;
    CPluginControl& operator=(const CPluginControl&) = delete;

    virtual RtasControlKind Kind() const = 0;
    // The range of control values.
    virtual int32_t MinValue() const = 0;
    virtual int32_t MaxValue() const = 0;
    // The numeric range shown to the user.
    virtual double MinNumber() const = 0;
    virtual double MaxNumber() const = 0;

    int32_t Id() const { return id_; }
    const char* Names() const { return names_; }
    int32_t Value() const { return value_.load(std::memory_order_relaxed); }
    int32_t DefaultValue() const { return defaultValue_; }
    bool Automatable() const { return automatable_; }
    // Stores value limited to [MinValue, MaxValue].
    void SetValue(int32_t value);

protected:
    // Called by the derived constructors once the range is known.
    void LimitDefault();

private:
    int32_t id_;
    char names_[kRtasNameListSize] = {};
    std::atomic<int32_t> value_;
    int32_t defaultValue_;
    bool automatable_;
};

// Values 0 (off) and 1 (on).
class CPluginControl_OnOff : public CPluginControl
{
public:
    // onText and offText may be none (the library's "on" / "off").
    CPluginControl_OnOff(int32_t id, const char* names, bool defaultOn, bool automatable,
                         const char* onText = nullptr, const char* offText = nullptr);
    RtasControlKind Kind() const override { return kRtasControlOnOff; }
    int32_t MinValue() const override { return 0; }
    int32_t MaxValue() const override { return 1; }
    double MinNumber() const override { return 0.0; }
    double MaxNumber() const override { return 1.0; }
};

// Integer values in [min, max]; the control value is the number itself.
class CPluginControl_Discrete : public CPluginControl
{
public:
    CPluginControl_Discrete(int32_t id, const char* names, int32_t min, int32_t max, int32_t defaultValue,
                            bool automatable);
    RtasControlKind Kind() const override { return kRtasControlDiscrete; }
    int32_t MinValue() const override { return min_; }
    int32_t MaxValue() const override { return max_; }
    double MinNumber() const override { return min_; }
    double MaxNumber() const override { return max_; }

    // number -> control value: the number limited to [min, max].
    static int32_t NumberToValue(int32_t number, int32_t min, int32_t max);
    // control value -> number: the value limited to [min, max].
    static int32_t ValueToNumber(int32_t value, int32_t min, int32_t max);
    int32_t NumberToValue(int32_t number) const { return NumberToValue(number, min_, max_); }
    int32_t ValueToNumber(int32_t value) const { return ValueToNumber(value, min_, max_); }

private:
    int32_t min_;
    int32_t max_;
};

// A list of texts; the control value is the entry index, 0 to count - 1.
class CPluginControl_List : public CPluginControl_Discrete
{
public:
    static constexpr int kMaxEntries = 64;
    static constexpr int kEntrySize = 32;

    // texts: count texts (at most kMaxEntries are kept, each truncated to 31 characters).
    CPluginControl_List(int32_t id, const char* names, const char* const* texts, int count,
                        int32_t defaultValue, bool automatable);
    RtasControlKind Kind() const override { return kRtasControlList; }
    int EntryCount() const { return count_; }
    // Text of an entry, or none outside the list.
    const char* EntryText(int index) const;

private:
    int count_;
    char texts_[kMaxEntries][kEntrySize] = {};
};

// One (prefix, factor) pair of a metric prefix table for a linear control's display. A
// table ends with the entry whose prefix is "E".
struct MetricPrefix
{
    const char* prefix;
    double factor;
};

// Numbers in [min, max] spread linearly over the control values [0, kRtasLinearMaxValue].
class CPluginControl_Linear : public CPluginControl
{
public:
    // prefixes: borrowed, must outlive the control (a static table). style: the library's
    // display style selector.
    CPluginControl_Linear(int32_t id, const char* names, double min, double max, double step,
                          double defaultNumber, bool automatable, const MetricPrefix* prefixes,
                          int32_t style);
    RtasControlKind Kind() const override { return kRtasControlLinear; }
    int32_t MinValue() const override { return 0; }
    int32_t MaxValue() const override { return kRtasLinearMaxValue; }
    double MinNumber() const override { return min_; }
    double MaxNumber() const override { return max_; }
    double Step() const { return step_; }
    const MetricPrefix* Prefixes() const { return prefixes_; }
    int32_t Style() const { return style_; }

    // number -> control value: round((number - min) / (max - min) * kRtasLinearMaxValue)
    // with the number limited to [min, max]; a NaN number, or an empty range, gives 0.
    static int32_t NumberToValue(double number, double min, double max);
    // control value -> number: min + value / kRtasLinearMaxValue * (max - min), the value
    // limited to [0, kRtasLinearMaxValue].
    static double ValueToNumber(int32_t value, double min, double max);
    int32_t NumberToValue(double number) const { return NumberToValue(number, min_, max_); }
    double ValueToNumber(int32_t value) const { return ValueToNumber(value, min_, max_); }

private:
    double min_;
    double max_;
    double step_;
    const MetricPrefix* prefixes_;
    int32_t style_;
};

// ---- Processes ----

// The library's process: controls, channel counts, sample rate, bypass, side chain, process
// ID and change counter. Plug-ins derive from it (as a virtual base) and override the
// requests below; the library calls them.
class CEffectProcess
{
public:
    CEffectProcess();
    virtual ~CEffectProcess();
    CEffectProcess(const CEffectProcess&) = delete;
    CEffectProcess& operator=(const CEffectProcess&) = delete;

    // ---- Requests (defaults are the library's behaviour) ----

    // Build the controls; called once after SetUp.
    virtual void EffectInit();
    // The host changed control controlIndex (already stored). Base: nothing.
    virtual void UpdateControlValueInAlgorithm(int32_t controlIndex);
    // Chunks. Base: no chunks, every request answers kRtasErrChunk.
    virtual int32_t GetNumChunks();
    virtual int32_t GetChunkIDFromIndex(int32_t chunkIndex, int32_t* chunkId);
    virtual int32_t GetChunkSize(int32_t chunkId, int32_t* size);
    virtual int32_t GetChunk(int32_t chunkId, RtasChunkRecord* record);
    virtual int32_t SetChunk(int32_t chunkId, const RtasChunkRecord* record);
    virtual int32_t CompareActiveChunk(const RtasChunkRecord* record, int32_t* equal);
    // Base: 0.
    virtual int32_t GetDelaySamplesLatency();
    // Base: 1 for every control; answers 0.
    virtual int32_t IsControlAutomatable(int32_t controlIndex, int16_t* automatable);
    // Base: 0 (none); answers 0.
    virtual int32_t GetControlUnderMouse(int32_t* controlIndex);
    // Side chain: the base sets or clears the library's side-chain flag.
    virtual void ConnectSidechain();
    virtual void DisconnectSidechain();
    // The plug-in's view. The editor's area: base leaves rect alone. The window port given
    // (or withdrawn, none): base stores it. A view for the host's view tree (owned by the
    // caller), or none: base none. May throw what the plug-in's window layer throws; the
    // entry routines catch it.
    virtual void GetViewRect(RtasRect* rect);
    virtual void SetViewPort(void* port);
    virtual CCustomView* CreateCustomView();
    // The window port last given, or none.
    void* ViewPort() const { return viewPort_; }

    // ---- Library services for the plug-in ----

    // Adds a control (owned) and answers its index: 1 for the first.
    int32_t AddControl(CPluginControl* control);
    // Declares which control is the master bypass (its value is the bypass state).
    void DefineMasterBypassControlIndex(int32_t controlIndex);
    int32_t MasterBypassControlIndex() const { return bypassIndex_; }
    int32_t ControlCount() const { return controlCount_; }
    // The control, or none for an index that names none.
    CPluginControl* Control(int32_t controlIndex) const;
    // The plug-in sets a control's value: stored (limited to the range) and the host is
    // notified (automation). Answers kRtasErrBadArgument for a missing control.
    int32_t SetControlValue(int32_t controlIndex, int32_t value);
    int32_t GetControlValue(int32_t controlIndex, int32_t* value) const;
    int32_t GetControlDefaultValue(int32_t controlIndex, int32_t* value) const;
    // The user touches / releases a control: the host is notified.
    int32_t TouchControl(int32_t controlIndex);
    int32_t ReleaseControl(int32_t controlIndex);
    // Increments the change counter the host reads for its compare feature.
    void IncrementChangeCount() { changeCount_.fetch_add(1, std::memory_order_relaxed); }
    int32_t ChangeCount() const { return changeCount_.load(std::memory_order_relaxed); }

    int32_t GetNumInputs() const { return nIn_; }
    int32_t GetNumOutputs() const { return nOut_; }
    int32_t GetSampleRate() const { return sampleRate_; }
    bool IsBypassed() const;
    bool IsSidechainConnected() const { return sidechain_.load(std::memory_order_relaxed); }
    int32_t ProcessId() const { return processId_; }

    // ---- Library side (called by the entry routines) ----

    // Channel counts, sample rate and process ID, before EffectInit. Negative counts are 0.
    void SetUp(int32_t nIn, int32_t nOut, int32_t sampleRate, int32_t processId);
    // The host changes a control: a missing control is ignored; the value is limited to
    // the control's range; then UpdateControlValueInAlgorithm.
    int32_t HostSetControlValue(int32_t controlIndex, int32_t value);
    void SetNotifier(RtasControlNotifier notifier, void* context);

    static constexpr int kMaxControls = 256;

private:
    void Notify(int32_t note, int32_t controlIndex, int32_t value) const;

    CPluginControl* controls_[kMaxControls] = {};
    int32_t controlCount_ = 0;
    int32_t bypassIndex_ = 0;
    std::atomic<int32_t> changeCount_{0};
    int32_t nIn_ = 0;
    int32_t nOut_ = 0;
    int32_t sampleRate_ = 44100;
    int32_t processId_ = 0;
    std::atomic<bool> sidechain_{false};
    RtasControlNotifier notifier_ = nullptr;
    void* notifierContext_ = nullptr;
    void* viewPort_ = nullptr;
};

// The real-time part of a process: the library's render request.
class CEffectProcessRTAS : public virtual CEffectProcess
{
public:
    // One block of 32-bit samples. Base: nothing. [real-time thread]
    virtual void RenderAudio(float** inputs, float** outputs, int32_t frames);
};

// ---- Effect types and the group ----

// Creates a process of a type (owned by the caller, the library).
using RtasProcessFactory = CEffectProcessRTAS* (*)();

// A real-time effect type: IDs, category, names, setting, stems, capabilities, factory.
class CEffectTypeRTAS
{
public:
    // Selector of SetTypeSetting when none is named.
    static constexpr int32_t kDefaultSettingSelector = 0;

    CEffectTypeRTAS(int32_t typeId, int32_t productId, int32_t category, int32_t realTime);
    virtual ~CEffectTypeRTAS();
    CEffectTypeRTAS(const CEffectTypeRTAS&) = delete;
    CEffectTypeRTAS& operator=(const CEffectTypeRTAS&) = delete;

    void DefineTypeNames(const char* names);
    void SetTypeSetting(int32_t value, int32_t selector = kDefaultSettingSelector);
    void DefineStemFormats(int32_t inputStem, int32_t outputStem, int32_t extra);
    // Capabilities past kRtasMaxCapabilities are dropped.
    void AddGestalt(int32_t capability);
    void SetProcessFactory(RtasProcessFactory factory) { factory_ = factory; }

    // Fills the host's description.
    void Describe(RtasTypeInfo* info) const;
    RtasProcessFactory Factory() const { return factory_; }
    int32_t InputStem() const { return inputStem_; }
    int32_t OutputStem() const { return outputStem_; }

private:
    RtasTypeInfo info_ = {};
    int32_t settingSelector_ = kDefaultSettingSelector;
    int32_t inputStem_ = kRtasStemNone;
    int32_t outputStem_ = kRtasStemNone;
    RtasProcessFactory factory_ = nullptr;
};

// Creates a custom view of a registered class (see the editor view glue).
using RtasViewFactory = CCustomView* (*)();

// The plug-in group: maker and product, capabilities, custom view classes, effect types.
class CEffectGroup
{
public:
    static constexpr int kMaxTypes = 8;
    static constexpr int kMaxViewClasses = 4;

    CEffectGroup();
    virtual ~CEffectGroup();
    CEffectGroup(const CEffectGroup&) = delete;
    CEffectGroup& operator=(const CEffectGroup&) = delete;

    // Group initialisation; the library's part (base) sets nothing up.
    virtual void Initialize();
    // Adds the group's effect types (AddEffectType); called by the library after Initialize.
    virtual void CreateEffectTypes() = 0;

    void DefineManufacturerNamesAndID(const char* names, int32_t makerId);
    void DefinePlugInNamesAndVersion(const char* names, int32_t version);
    // Capabilities past kRtasMaxCapabilities are dropped.
    void AddGestalt(int32_t capability);
    // Registers a custom view class by name (truncated to 31 characters) and factory.
    void RegisterCustomView(const char* className, RtasViewFactory factory);
    // Takes ownership; types past kMaxTypes are deleted.
    void AddEffectType(CEffectTypeRTAS* type);

    int32_t TypeCount() const { return typeCount_; }
    // The type, or none outside the list.
    CEffectTypeRTAS* Type(int32_t index) const;
    // The factory of a registered view class, or none.
    RtasViewFactory ViewFactory(const char* className) const;
    void Describe(RtasGroupInfo* info) const;

private:
    RtasGroupInfo info_ = {};
    CEffectTypeRTAS* types_[kMaxTypes] = {};
    int32_t typeCount_ = 0;
    char viewNames_[kMaxViewClasses][32] = {};
    RtasViewFactory viewFactories_[kMaxViewClasses] = {};
    int viewCount_ = 0;
};

// Supplied by the plug-in: allocates and constructs its group (none when it cannot).
CEffectGroup* RtasCreateGroup();
using RtasGroupFactory = CEffectGroup* (*)();

// The body of NewPlugIn with the group factory given: creates the group (kRtasErrNoGroup
// when the factory answers none), initialises it, asks it for its types and keeps it as
// the library's one group, deleting an earlier one. [host's user-interface thread]
int32_t RtasNewPlugIn(RtasGroupFactory factory);
// The library's group, or none.
CEffectGroup* RtasCurrentGroup();
// Deletes the library's group.
void RtasDeleteGroup();

// ---- Library-wide services ----

// The module handle of the library file (an HINSTANCE on Windows); none until recorded.
void RtasSetLibraryModule(void* module);
void* RtasLibraryModule();
// Switches to the plug-in's resource context and answers the previous one; restore it
// with RtasRestoreResourceContext. Contexts are 16-bit; 0 is the host's.
int16_t RtasEnterResourceContext();
void RtasRestoreResourceContext(int16_t previous);
int16_t RtasCurrentResourceContext();

// ---- Host services (through the host's libraries) ----

// The host's gestalt answer for a selector; 0 when unanswered.
int32_t RtasHostGestalt(int32_t selector);
// The host's 16-bit version number.
uint16_t RtasHostVersion();
// Hands the host a token record of kRtasTokenBytes bytes.
inline constexpr int kRtasTokenBytes = 38;
void RtasHostDispatchToken(const unsigned char* token);
// Loads the host library named library (a file name the system searches for), looks up
// entry, calls it as int32_t(void) and unloads the library. Answers false (answer
// untouched) when the library cannot be loaded or has no such entry.
bool RtasCallHostEntry(const char* library, const char* entry, int32_t* answer);
// The names under which the host's largest-quantum entry is found on this platform.
const char* RtasHostEngineLibraryName();
const char* RtasMaxQuantumEntryName();
// The session's sample rate (Hz) and a new process ID, from the host.
int32_t RtasHostSampleRate();
int32_t RtasHostNewProcessId();
// The native window behind a host window port, and whether key code k is down.
void* RtasHostPortWindow(void* port);
bool RtasHostKeyDown(int keyCode);
