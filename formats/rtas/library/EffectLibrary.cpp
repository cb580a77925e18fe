/*
 * Implements the RTAS library's controls, effect process, effect types, group, resource context
 * and root view. A control keeps an atomic value that is always clamped to its range. The process
 * owns its controls, numbered from 1: editor and plug-in changes are reported through the
 * notifier, while host changes go to UpdateControlValueInAlgorithm. RtasNewPlugIn installs one
 * process-wide group after the group has built its types. The group also looks up view factories,
 * which CNoResourceView uses to create children from description texts.
 */
#include "formats/rtas/library/EffectLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

void CopyText(char* out, int outSize, const char* text)
{
    // A null text becomes empty, and longer texts are cut to outSize - 1 characters with a
    // terminator.
    std::snprintf(out, static_cast<size_t>(outSize), "%s", text ? text : "");
}

} // namespace

// ---- CPluginControl ----

CPluginControl::CPluginControl(int32_t id, const char* names, int32_t defaultValue, bool automatable)
    : id_(id), value_(defaultValue), defaultValue_(defaultValue), automatable_(automatable)
{
    CopyText(names_, sizeof names_, names);
}

CPluginControl::~CPluginControl() = default;

void CPluginControl::SetValue(int32_t value)
{
    // A relaxed store makes only the value itself atomic; it orders nothing else.
    value_.store(std::clamp(value, MinValue(), MaxValue()), std::memory_order_relaxed);
}

void CPluginControl::LimitDefault()
{
    // Derived constructors call this once their range fields are set. It clamps the default and
    // resets the current value to it.
    defaultValue_ = std::clamp(defaultValue_, MinValue(), MaxValue());
    value_.store(defaultValue_, std::memory_order_relaxed);
}

// The two trailing text arguments are ignored; the control is a range-less value of 0 or 1.
CPluginControl_OnOff::CPluginControl_OnOff(int32_t id, const char* names, bool defaultOn, bool automatable,
                                           const char*, const char*)
    : CPluginControl(id, names, defaultOn ? 1 : 0, automatable)
{
}

CPluginControl_Discrete::CPluginControl_Discrete(int32_t id, const char* names, int32_t min, int32_t max,
                                                 int32_t defaultValue, bool automatable)
    : CPluginControl(id, names, defaultValue, automatable), min_(std::min(min, max)), max_(std::max(min, max))
{
    LimitDefault();
}

int32_t CPluginControl_Discrete::NumberToValue(int32_t number, int32_t min, int32_t max)
{
    // The bounds are ordered before clamping, so 9 over (5, 0) gives 5.
    return std::clamp(number, std::min(min, max), std::max(min, max));
}

int32_t CPluginControl_Discrete::ValueToNumber(int32_t value, int32_t min, int32_t max)
{
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

CPluginControl_List::CPluginControl_List(int32_t id, const char* names, const char* const* texts, int count,
                                         int32_t defaultValue, bool automatable)
    : CPluginControl_Discrete(id, names, 0, std::max(std::min(count, kMaxEntries), 1) - 1, defaultValue,
                              automatable),
      count_(texts ? std::clamp(count, 0, kMaxEntries) : 0)
{
    // Each entry is cut to kEntrySize, and a null entry is stored as empty text.
    for (int i = 0; i < count_; ++i)
        CopyText(texts_[i], kEntrySize, texts[i]);
}

const char* CPluginControl_List::EntryText(int index) const
{
    return index >= 0 && index < count_ ? texts_[index] : nullptr;
}

CPluginControl_Linear::CPluginControl_Linear(int32_t id, const char* names, double min, double max,
                                             double step, double defaultNumber, bool automatable,
                                             const MetricPrefix* prefixes, int32_t style)
    : CPluginControl(id, names, NumberToValue(defaultNumber, min, max), automatable), min_(min), max_(max),
      step_(step), prefixes_(prefixes), style_(style)
{
    LimitDefault();
}

int32_t CPluginControl_Linear::NumberToValue(double number, double min, double max)
{
    // NaN, an empty range or a reversed range all give 0.
    if (std::isnan(number) || !(max > min))
        return 0;
    // Example: over [0, 10], 2.5 gives 0.25 of kRtasLinearMaxValue, and 12.5 clamps to 10, giving
    // the full kRtasLinearMaxValue.
    const double x = (std::clamp(number, min, max) - min) / (max - min);
    return static_cast<int32_t>(std::llround(x * kRtasLinearMaxValue));
}

double CPluginControl_Linear::ValueToNumber(int32_t value, double min, double max)
{
    // Negative control values count as 0, so they map to min.
    const double x = static_cast<double>(std::max(value, 0)) / kRtasLinearMaxValue;
    return min + x * (max - min);
}

// ---- CEffectProcess ----

CEffectProcess::CEffectProcess() = default;

CEffectProcess::~CEffectProcess()
{
    // The process owns every control it accepted and deletes them newest first.
    for (int i = controlCount_ - 1; i >= 0; --i)
        delete controls_[i];
}

void CEffectProcess::EffectInit()
{
}
void CEffectProcess::UpdateControlValueInAlgorithm(int32_t)
{
}
int32_t CEffectProcess::GetNumChunks()
{
    return 0;
}
int32_t CEffectProcess::GetChunkIDFromIndex(int32_t, int32_t*)
{
    // By default no chunks exist, and every chunk call answers kRtasErrChunk.
    return kRtasErrChunk;
}
int32_t CEffectProcess::GetChunkSize(int32_t, int32_t*)
{
    return kRtasErrChunk;
}
int32_t CEffectProcess::GetChunk(int32_t, RtasChunkRecord*)
{
    return kRtasErrChunk;
}
int32_t CEffectProcess::SetChunk(int32_t, const RtasChunkRecord*)
{
    return kRtasErrChunk;
}
int32_t CEffectProcess::CompareActiveChunk(const RtasChunkRecord*, int32_t*)
{
    return kRtasErrChunk;
}
int32_t CEffectProcess::GetDelaySamplesLatency()
{
    return 0;
}
int32_t CEffectProcess::IsControlAutomatable(int32_t, int16_t* automatable)
{
    // Every control is reported as automatable, and a null out pointer is tolerated.
    if (automatable)
        *automatable = 1;
    return kRtasNoErr;
}
int32_t CEffectProcess::GetControlUnderMouse(int32_t* controlIndex)
{
    // Reports control 0, which matches no control because indices start at 1.
    if (controlIndex)
        *controlIndex = 0;
    return kRtasNoErr;
}
void CEffectProcess::ConnectSidechain()
{
    sidechain_.store(true, std::memory_order_relaxed);
}
void CEffectProcess::DisconnectSidechain()
{
    sidechain_.store(false, std::memory_order_relaxed);
}

void CEffectProcess::GetViewRect(RtasRect*)
{
}

void CEffectProcess::SetViewPort(void* port)
{
    viewPort_ = port;
}

CCustomView* CEffectProcess::CreateCustomView()
{
    return nullptr;
}

int32_t CEffectProcess::AddControl(CPluginControl* control)
{
    // A null control is refused without changing the count.
    if (!control)
        return 0;
    if (controlCount_ >= kMaxControls)
    {
        // Ownership passes even on failure: a control that does not fit is deleted.
        delete control;
        return 0;
    }
    controls_[controlCount_++] = control;
    // The returned index is 1-based and equals the new count, so the first control added gets 1.
    return controlCount_;
}

void CEffectProcess::DefineMasterBypassControlIndex(int32_t controlIndex)
{
    // The index is not checked here; IsBypassed looks it up on each call, so an index with no
    // control reads as not bypassed.
    bypassIndex_ = controlIndex;
}

CPluginControl* CEffectProcess::Control(int32_t controlIndex) const
{
    // Index k maps to slot k - 1; 0, negatives and indices past the count give null.
    return controlIndex >= 1 && controlIndex <= controlCount_ ? controls_[controlIndex - 1] : nullptr;
}

int32_t CEffectProcess::SetControlValue(int32_t controlIndex, int32_t value)
{
    CPluginControl* control = Control(controlIndex);
    if (!control)
        return kRtasErrBadArgument;
    control->SetValue(value);
    // The notifier gets the clamped value: setting 9 on a discrete [0, 5] control reports 5.
    Notify(kRtasNoteSetValue, controlIndex, control->Value());
    return kRtasNoErr;
}

int32_t CEffectProcess::GetControlValue(int32_t controlIndex, int32_t* value) const
{
    const CPluginControl* control = Control(controlIndex);
    // On failure the out value is left untouched.
    if (!control || !value)
        return kRtasErrBadArgument;
    *value = control->Value();
    return kRtasNoErr;
}

int32_t CEffectProcess::GetControlDefaultValue(int32_t controlIndex, int32_t* value) const
{
    const CPluginControl* control = Control(controlIndex);
    if (!control || !value)
        return kRtasErrBadArgument;
    *value = control->DefaultValue();
    return kRtasNoErr;
}

int32_t CEffectProcess::TouchControl(int32_t controlIndex)
{
    if (!Control(controlIndex))
        return kRtasErrBadArgument;
    // Touch and release carry no value, so 0 is passed.
    Notify(kRtasNoteTouch, controlIndex, 0);
    return kRtasNoErr;
}

int32_t CEffectProcess::ReleaseControl(int32_t controlIndex)
{
    if (!Control(controlIndex))
        return kRtasErrBadArgument;
    Notify(kRtasNoteRelease, controlIndex, 0);
    return kRtasNoErr;
}

bool CEffectProcess::IsBypassed() const
{
    const CPluginControl* bypass = Control(bypassIndex_);
    return bypass && bypass->Value() != 0;
}

void CEffectProcess::SetUp(int32_t nIn, int32_t nOut, int32_t sampleRate, int32_t processId)
{
    // Negative channel counts are stored as 0.
    nIn_ = std::max(nIn, 0);
    nOut_ = std::max(nOut, 0);
    sampleRate_ = sampleRate;
    processId_ = processId;
}

int32_t CEffectProcess::HostSetControlValue(int32_t controlIndex, int32_t value)
{
    CPluginControl* control = Control(controlIndex);
    if (!control)
        return kRtasErrBadArgument;
    control->SetValue(value);
    // Unlike SetControlValue, this sends no notification. Instead the algorithm is told which
    // control has its new value.
    UpdateControlValueInAlgorithm(controlIndex);
    return kRtasNoErr;
}

void CEffectProcess::SetNotifier(RtasControlNotifier notifier, void* context)
{
    notifier_ = notifier;
    notifierContext_ = context;
}

void CEffectProcess::Notify(int32_t note, int32_t controlIndex, int32_t value) const
{
    // Without a notifier, notes are dropped silently.
    if (notifier_)
        notifier_(notifierContext_, note, controlIndex, value);
}

void CEffectProcessRTAS::RenderAudio(float**, float**, int32_t)
{
}

// ---- CEffectTypeRTAS ----

CEffectTypeRTAS::CEffectTypeRTAS(int32_t typeId, int32_t productId, int32_t category, int32_t realTime)
{
    info_.typeId = typeId;
    info_.productId = productId;
    info_.category = category;
    info_.realTime = realTime;
    // The stems stay kRtasStemNone until DefineStemFormats runs.
    info_.inputStem = kRtasStemNone;
    info_.outputStem = kRtasStemNone;
}

CEffectTypeRTAS::~CEffectTypeRTAS() = default;

void CEffectTypeRTAS::DefineTypeNames(const char* names)
{
    CopyText(info_.names, sizeof info_.names, names);
}

void CEffectTypeRTAS::SetTypeSetting(int32_t value, int32_t selector)
{
    info_.setting = value;
    // The selector is kept outside info_, so Describe does not report it.
    settingSelector_ = selector;
}

void CEffectTypeRTAS::DefineStemFormats(int32_t inputStem, int32_t outputStem, int32_t extra)
{
    // Each stem is stored twice: in its member and in the info that Describe copies.
    inputStem_ = info_.inputStem = inputStem;
    outputStem_ = info_.outputStem = outputStem;
    info_.stemExtra = extra;
}

void CEffectTypeRTAS::AddGestalt(int32_t capability)
{
    // Capabilities beyond kRtasMaxCapabilities are dropped silently.
    if (info_.capabilityCount < kRtasMaxCapabilities)
        info_.capabilities[info_.capabilityCount++] = capability;
}

void CEffectTypeRTAS::Describe(RtasTypeInfo* info) const
{
    *info = info_;
}

// ---- CEffectGroup ----

CEffectGroup::CEffectGroup() = default;

CEffectGroup::~CEffectGroup()
{
    // The group owns its types and deletes them newest first.
    for (int i = typeCount_ - 1; i >= 0; --i)
        delete types_[i];
}

void CEffectGroup::Initialize()
{
}

void CEffectGroup::DefineManufacturerNamesAndID(const char* names, int32_t makerId)
{
    CopyText(info_.makerNames, sizeof info_.makerNames, names);
    info_.makerId = makerId;
}

void CEffectGroup::DefinePlugInNamesAndVersion(const char* names, int32_t version)
{
    CopyText(info_.productNames, sizeof info_.productNames, names);
    info_.version = version;
}

void CEffectGroup::AddGestalt(int32_t capability)
{
    if (info_.capabilityCount < kRtasMaxCapabilities)
        info_.capabilities[info_.capabilityCount++] = capability;
}

void CEffectGroup::RegisterCustomView(const char* className, RtasViewFactory factory)
{
    // A full table or a null name is ignored; with duplicate names, ViewFactory finds the first
    // one registered.
    if (viewCount_ >= kMaxViewClasses || !className)
        return;
    CopyText(viewNames_[viewCount_], sizeof viewNames_[0], className);
    viewFactories_[viewCount_] = factory;
    ++viewCount_;
}

void CEffectGroup::AddEffectType(CEffectTypeRTAS* type)
{
    if (!type)
        return;
    if (typeCount_ >= kMaxTypes)
    {
        // Ownership passes even on failure: a type that does not fit is deleted.
        delete type;
        return;
    }
    types_[typeCount_++] = type;
}

CEffectTypeRTAS* CEffectGroup::Type(int32_t index) const
{
    return index >= 0 && index < typeCount_ ? types_[index] : nullptr;
}

RtasViewFactory CEffectGroup::ViewFactory(const char* className) const
{
    // A linear search where the first match wins; a null name finds nothing.
    for (int i = 0; className && i < viewCount_; ++i)
        if (std::strcmp(viewNames_[i], className) == 0)
            return viewFactories_[i];
    return nullptr;
}

void CEffectGroup::Describe(RtasGroupInfo* info) const
{
    *info = info_;
    // The type count and the view class name are filled in at call time. The view class name is
    // the first one registered, or empty when there is none.
    info->typeCount = typeCount_;
    CopyText(info->viewClassName, sizeof info->viewClassName, viewCount_ > 0 ? viewNames_[0] : "");
}

// ---- The library's group and resources ----

namespace
{
CEffectGroup* gGroup = nullptr;
void* gLibraryModule = nullptr;
int16_t gResourceContext = 0;
constexpr int16_t kPlugInResourceContext = 1;
} // namespace

int32_t RtasNewPlugIn(RtasGroupFactory factory)
{
    // A missing factory, or one that returns null, leaves the current group in place.
    CEffectGroup* group = factory ? factory() : nullptr;
    if (!group)
        return kRtasErrNoGroup;
    // The old group is deleted before the new one initializes. gGroup is set only after
    // CreateEffectTypes, so RtasCurrentGroup answers null while the types are being built.
    RtasDeleteGroup();
    group->Initialize();
    group->CreateEffectTypes();
    gGroup = group;
    return kRtasNoErr;
}

CEffectGroup* RtasCurrentGroup()
{
    return gGroup;
}

void RtasDeleteGroup()
{
    delete gGroup;
    gGroup = nullptr;
}

void RtasSetLibraryModule(void* module)
{
    gLibraryModule = module;
}

void* RtasLibraryModule()
{
    return gLibraryModule;
}

int16_t RtasEnterResourceContext()
{
    // Enter returns the previous context for RtasRestoreResourceContext, so nested enters unwind
    // correctly when restored in reverse order.
    const int16_t previous = gResourceContext;
    gResourceContext = kPlugInResourceContext;
    return previous;
}

void RtasRestoreResourceContext(int16_t previous)
{
    gResourceContext = previous;
}

int16_t RtasCurrentResourceContext()
{
    return gResourceContext;
}

// ---- CNoResourceView ----

CNoResourceView::~CNoResourceView()
{
    // Children are deleted last first, and the count drops with each one.
    while (childCount_ > 0)
        delete children_[--childCount_];
}

void CNoResourceView::DrawContents(const RtasRect&)
{
    // The area argument is ignored; each child draws within its own bounds.
    for (int i = 0; i < childCount_; ++i)
        children_[i]->DrawContents(children_[i]->Bounds());
}

CCustomView* CNoResourceView::CreateChildFromDescription(const char* description, const RtasRect& bounds)
{
    // "!ClassName" followed by '[' and the view's arguments, or by nothing.
    if (!description || description[0] != '!' || childCount_ >= kMaxChildren)
        return nullptr;
    const char* name = description + 1;
    const char* end = std::strchr(name, '[');
    // Example: "!Meter[3]" gives the name "Meter" with length 5, while "!Meter" uses the whole
    // rest of the text.
    const size_t length = end ? static_cast<size_t>(end - name) : std::strlen(name);
    char className[32] = {};
    // An empty name, or one of 32 characters or more, is rejected.
    if (length == 0 || length >= sizeof className)
        return nullptr;
    // className was zero-filled, so the copied name is already terminated.
    std::memcpy(className, name, length);
    const CEffectGroup* group = RtasCurrentGroup();
    // Without a current group no factory is found, and null is returned.
    const RtasViewFactory factory = group ? group->ViewFactory(className) : nullptr;
    CCustomView* child = factory ? factory() : nullptr;
    if (!child)
        return nullptr;
    child->SetBounds(bounds);
    // A child is kept only once the factory has returned one; a full view was refused before the
    // factory was called.
    children_[childCount_++] = child;
    return child;
}
