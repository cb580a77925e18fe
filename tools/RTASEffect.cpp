/*
 * Runs an RTAS plug-in through the routines of an RTASLibrary: Load opens the library, and Prepare
 * configures it with the rate and block size, starts it once and makes a process of the first
 * real-time type whose stems match the channel count. Parameters map by position onto the
 * process's controls other than the master bypass, their values scaled between each control's
 * range and 0..1. State moves as a chunk record whose payload follows a fixed header. The editor
 * is a view bound to the host's window as its port, and edit notes return through a static
 * callback.
 */
#include "tools/RTASEffect.h"
#include "tools/FourCharText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// "a\nb" as its first (longest) name.
std::string FirstName(const char* names, std::size_t size)
{
    // strnlen bounds the read to the field's size, so a list with no terminating zero stops at the
    // field's end; with no newline, find gives npos and substr keeps the whole text.
    const std::string all(names, strnlen(names, size));
    return all.substr(0, all.find('\n'));
}

std::string NameList(const char* names, std::size_t size)
{
    std::string all(names, strnlen(names, size));
    // The next search starts at the inserted text, which holds no newline, so each separator is
    // replaced once: "a\nb\nc" becomes "a | b | c".
    for (std::size_t at = all.find('\n'); at != std::string::npos; at = all.find('\n', at))
        all.replace(at, 1, " | ");
    return all;
}

// A control's position as 0..1, and back.
double Normalized(const RtasControlInfo& c)
{
    // Linear controls measure position from 0 to kRtasLinearMaxValue whatever their range; other
    // kinds use minValue..maxValue, e.g. range 0..10 with value 5 gives 0.5.
    if (c.kind == kRtasControlLinear)
        return std::clamp(static_cast<double>(c.value) / kRtasLinearMaxValue, 0.0, 1.0);
    // An empty or inverted range reads as 0 instead of dividing by zero or going negative.
    if (c.maxValue <= c.minValue)
        return 0.0;
    // maxValue is converted to double before the subtraction, so a span as wide as the whole int32
    // range does not overflow.
    return std::clamp(
        static_cast<double>(c.value - c.minValue) / (static_cast<double>(c.maxValue) - c.minValue), 0.0, 1.0);
}

// The inverse of Normalized, rounded to the nearest position; normalized is not clamped here, so
// callers keep it in 0..1. Example: range -10..10 and 0.25 gives -10 + 0.25 * 20 = -5.
int32_t Position(const RtasControlInfo& c, double normalized)
{
    if (c.kind == kRtasControlLinear)
        return static_cast<int32_t>(std::llround(normalized * kRtasLinearMaxValue));
    return static_cast<int32_t>(
        std::llround(c.minValue + normalized * (static_cast<double>(c.maxValue) - c.minValue)));
}
} // namespace

// The entry routine names RTASLibrary looks for, copied from its table.
std::vector<const char*> RTASEffect::EntryNames()
{
    return {std::begin(RTASLibrary::kEntryNames), std::end(RTASLibrary::kEntryNames)};
}

std::unique_ptr<RTASEffect> RTASEffect::Load(const std::string& path, int channels, std::string& error)
{
    // The effect is made first so the channel count is fixed; no process exists until Prepare, so
    // a failed open destroys an effect with no process or view to release.
    std::unique_ptr<RTASEffect> effect(new RTASEffect(channels));
    effect->library_ = RTASLibrary::Open(path, error);
    if (!effect->library_)
        return nullptr;
    return effect;
}

RTASEffect::~RTASEffect()
{
    // Runs while library_ still holds the library, since every routine DeleteProcess calls lives
    // in it.
    DeleteProcess();
}

std::string RTASEffect::Name()
{
    RtasGroupInfo group = {};
    // Until the library is started, which the first Prepare does, no group routine is called and
    // the name is empty.
    if (!library_->Started() || library_->Routines().describeGroup(&group) != kRtasNoErr)
        return {};
    // Only the first of the product's newline-separated names is used.
    return FirstName(group.productNames, sizeof group.productNames);
}

void RTASEffect::Describe(std::ostream& out)
{
    const RtasRoutines& r = library_->Routines();
    RtasGroupInfo group = {};
    if (!library_->Started() || r.describeGroup(&group) != kRtasNoErr)
    {
        out << "group          none\n";
        return;
    }
    out << "maker          " << NameList(group.makerNames, sizeof group.makerNames) << " '"
        << FourCharText(group.makerId) << "'\n";
    out << "product        " << NameList(group.productNames, sizeof group.productNames) << " (version "
        << group.version << ")\n";
    out << "view class     "
        << std::string(group.viewClassName, strnlen(group.viewClassName, sizeof group.viewClassName)) << "\n";
    // typeCount comes from the plug-in, so it is clamped to 0..64 to bound the loop against a
    // negative or huge count.
    const int types = std::clamp<int32_t>(group.typeCount, 0, 64);
    for (int t = 0; t < types; ++t)
    {
        RtasTypeInfo type = {};
        // A type that fails to describe is skipped, so printed indices can have gaps.
        if (r.describeType(t, &type) != kRtasNoErr)
            continue;
        // typeIndex_ is the type CreateProcess chose; it is -1 before the first process.
        out << "type " << t << (t == typeIndex_ ? " (used)  " : "         ") << "'"
            << FourCharText(type.typeId) << "' " << NameList(type.names, sizeof type.names) << ", stems "
            << type.inputStem << "/" << type.outputStem << (type.realTime ? ", real-time" : ", offline")
            << "\n";
    }
    out << "inputs         " << channels_ << "\n";
    out << "outputs        " << channels_ << "\n";
    // Latency is asked only of an existing process.
    if (process_ != nullptr)
        out << "latency        " << r.latency(process_) << " frames\n";
}

// The old process's chunk is saved before DeleteProcess, the library is configured before Start
// and before each new process, and the saved chunk goes to the new process last.
bool RTASEffect::Prepare(double sampleRate, int blockSize, bool doublePrecision, std::string& error)
{
    if (!CheckPrepare(sampleRate, blockSize, doublePrecision, error))
        return false;
    // Configure takes an int32 rate, so a fractional rate such as 44100.5 is refused instead of
    // being cut.
    if (sampleRate != std::floor(sampleRate))
        return error = "RTAS runs at whole sample rates", false;
    std::vector<std::uint8_t> state;
    // A failed save returns before anything is torn down, so the old process stays.
    if (process_ != nullptr && !GetState(false, state, error))
        return false;
    DeleteProcess();
    library_->Configure(static_cast<int32_t>(sampleRate), blockSize);
    // Start runs once; later calls only reconfigure the started library.
    if (!library_->Started() && !library_->Start(error))
        return false;
    // If CreateProcess then fails, no process exists and Takes refuses every call, since
    // DeleteProcess cleared resumed_.
    sampleRate_ = sampleRate;
    blockSize_ = blockSize;
    if (!CreateProcess(error))
        return false;
    bool accepted = true;
    // An empty state, as on the first Prepare, skips the transfer; a process refusing the old
    // chunk stays in place but Prepare reports failure.
    if (!state.empty() && (!SetState(false, state, accepted, error) || !accepted))
        return error = "the new RTAS process refused the previous one's state", false;
    return true;
}

bool RTASEffect::CreateProcess(std::string& error)
{
    const RtasRoutines& r = library_->Routines();
    RtasGroupInfo group = {};
    if (r.describeGroup(&group) != kRtasNoErr)
        return error = "the RTAS library has no plug-in group", false;
    // Any channel count other than 1 asks for stereo stems.
    const int32_t stem = channels_ == 1 ? kRtasStemMono : kRtasStemStereo;
    typeIndex_ = -1;
    // Stops at the first real-time type whose input and output stems both match, e.g. for one
    // channel a stereo type at index 0 is passed over for a mono one at index 1.
    for (int t = 0; t < std::clamp<int32_t>(group.typeCount, 0, 64) && typeIndex_ < 0; ++t)
    {
        RtasTypeInfo type = {};
        if (r.describeType(t, &type) == kRtasNoErr && type.realTime && type.inputStem == stem &&
            type.outputStem == stem)
            typeIndex_ = t;
    }
    if (typeIndex_ < 0)
        return error = std::string("the RTAS library has no real-time ") +
                       (channels_ == 1 ? "mono" : "stereo") + " effect type",
               false;
    process_ = r.create(typeIndex_);
    if (process_ == nullptr)
        return error = "the RTAS library made no process", false;
    controls_.clear();
    // Controls are numbered from 1 and the count is clamped against a bad answer; since the master
    // bypass is left out, parameter i is controls_[i], not necessarily control i + 1.
    const int32_t count = std::clamp<int32_t>(r.controlCount(process_), 0, 100000);
    for (int32_t i = 1; i <= count; ++i)
    {
        RtasControlInfo info = {};
        if (r.describeControl(process_, i, &info) == kRtasNoErr && !info.isMasterBypass)
            controls_.push_back(i);
    }
    // The process's chunk id for index 1 replaces the 0; if the routine writes nothing, 0 is kept.
    chunkId_ = 0;
    r.chunkId(process_, 1, &chunkId_);
    // Rebuilds the control snapshot and registers the notifier on the new process.
    ConnectEditObserver();
    return true;
}

void RTASEffect::DeleteProcess()
{
    // The view port is released first, while process_ still exists for CloseEditor to use.
    CloseEditor();
    if (process_ != nullptr)
        library_->Routines().destroy(process_);
    // The view goes after its process, and each handle is cleared, so a second call does nothing
    // more.
    if (view_ != nullptr)
        library_->Routines().deleteView(view_);
    view_ = nullptr;
    process_ = nullptr;
    controls_.clear();
    // Process refuses calls until Resume is called with a new process.
    resumed_ = false;
}

bool RTASEffect::Process(float** inputs, float** outputs, int frames)
{
    // Takes requires Resume and 1..blockSize_ frames; otherwise nothing is rendered and the
    // buffers are untouched.
    if (!Takes(frames))
        return false;
    library_->Routines().render(process_, inputs, outputs, frames);
    return true;
}

bool RTASEffect::Control(int index, RtasControlInfo& info)
{
    // The index is checked against controls_, and the control is described afresh on each call, so
    // its value is the plug-in's current one.
    if (process_ == nullptr || index < 0 || index >= ParamCount())
        return false;
    info = {};
    return library_->Routines().describeControl(process_, controls_[static_cast<std::size_t>(index)],
                                                &info) == kRtasNoErr;
}

std::string RTASEffect::ParamName(int index)
{
    RtasControlInfo info;
    return Control(index, info) ? FirstName(info.names, sizeof info.names) : std::string();
}

std::string RTASEffect::ParamDisplay(int index)
{
    RtasControlInfo info;
    if (!Control(index, info))
        return {};
    char text[64];
    switch (info.kind)
    {
    case kRtasControlOnOff:
        return info.value != 0 ? "on" : "off";
    case kRtasControlLinear:
    {
        // A position is one of 2^31 - 1 steps: a number within a step of zero is zero.
        const double span = info.maxNumber - info.minNumber;
        // Example: minNumber -60, maxNumber 0 and position halfway gives -30.
        double number = info.minNumber + Normalized(info) * span;
        if (std::fabs(number) < std::fabs(span) / kRtasLinearMaxValue)
            number = 0.0;
        // %.6g keeps six significant digits: 0.1234567 prints as "0.123457".
        std::snprintf(text, sizeof text, "%.6g", number);
        return text;
    }
    default:
        // Other kinds show the raw position.
        return std::to_string(info.value);
    }
}

double RTASEffect::GetParameter(int index)
{
    RtasControlInfo info;
    return Control(index, info) ? Normalized(info) : 0.0;
}

bool RTASEffect::SetParameter(int index, double normalized)
{
    RtasControlInfo info;
    // The negated range test also refuses NaN, since every comparison with NaN is false.
    if (!(normalized >= 0.0 && normalized <= 1.0) || !Control(index, info))
        return false;
    return library_->Routines().setControl(process_, controls_[static_cast<std::size_t>(index)],
                                           Position(info, normalized)) == kRtasNoErr;
}

void RTASEffect::SetParameterUnchecked(int index, double value)
{
    RtasControlInfo info;
    if (!Control(index, info))
        return;
    // value is not checked against 0..1, so it can reach positions beyond the control's range.
    const double low = info.kind == kRtasControlLinear ? 0.0 : info.minValue;
    const double high = info.kind == kRtasControlLinear ? kRtasLinearMaxValue : info.maxValue;
    const double position = low + value * (high - low);
    const double lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    // The double is clamped to the int32 range before conversion, since converting an out-of-range
    // double is undefined, and NaN becomes the lowest value; e.g. a linear control with value 2
    // lands at int32 max.
    const auto raw =
        static_cast<int32_t>(std::isnan(position) ? lowest : std::clamp(position, lowest, highest));
    library_->Routines().setControl(process_, controls_[static_cast<std::size_t>(index)], raw);
}

std::vector<HostTextWrite> RTASEffect::TextWrites(int parameter)
{
    // Each write names a routine, the size of the record it fills, the offsets and lengths of its
    // name fields, and a call filling an area of that size; a parameter index lists that control's
    // record, a negative one the group's and each type's.
    std::vector<HostTextWrite> writes;
    if (!library_->Started())
        return writes;
    const RtasRoutines& r = library_->Routines();
    if (parameter >= 0)
    {
        if (process_ == nullptr || parameter >= ParamCount())
            return writes;
        const int32_t control = controls_[static_cast<std::size_t>(parameter)];
        const RtasProcessRef process = process_;
        // The lambda captures a copy of the routine table and the process handle current now, so
        // it reads no member of this effect when called.
        writes.push_back({"kRtasControlDescribe(" + std::to_string(control) + ")",
                          sizeof(RtasControlInfo),
                          {{offsetof(RtasControlInfo, names), kRtasNameListSize}},
                          false,
                          [r, process, control](void* area) {
                              return r.describeControl(process, control,
                                                       static_cast<RtasControlInfo*>(area)) == kRtasNoErr;
                          }});
        return writes;
    }
    writes.push_back({"kRtasDescribeGroup",
                      sizeof(RtasGroupInfo),
                      {{offsetof(RtasGroupInfo, makerNames), kRtasNameListSize},
                       {offsetof(RtasGroupInfo, productNames), kRtasNameListSize},
                       {offsetof(RtasGroupInfo, viewClassName), sizeof RtasGroupInfo{}.viewClassName}},
                      false,
                      [r](void* area)
                      { return r.describeGroup(static_cast<RtasGroupInfo*>(area)) == kRtasNoErr; }});
    RtasGroupInfo group = {};
    // The type count is clamped as in Describe; a failing group description lists no types.
    const int types = r.describeGroup(&group) == kRtasNoErr ? std::clamp<int32_t>(group.typeCount, 0, 64) : 0;
    for (int t = 0; t < types; ++t)
        writes.push_back({"kRtasDescribeType(" + std::to_string(t) + ")",
                          sizeof(RtasTypeInfo),
                          {{offsetof(RtasTypeInfo, names), kRtasNameListSize}},
                          false,
                          [r, t](void* area)
                          { return r.describeType(t, static_cast<RtasTypeInfo*>(area)) == kRtasNoErr; }});
    return writes;
}

bool RTASEffect::GetState(bool, std::vector<std::uint8_t>& state, std::string& error)
{
    const RtasRoutines& r = library_->Routines();
    int32_t size = 0;
    // The record is a header of kRtasChunkHeaderSize bytes followed by the payload, and only the
    // payload is returned.
    if (process_ == nullptr)
        return error = "the RTAS process is made by Prepare", false;
    // The reported size must hold the header and at most kRtasMaxChunkData payload bytes; storage
    // rounds it up to 8-byte words, e.g. 21 bytes take 3 words.
    if (r.chunkSize(process_, chunkId_, &size) != kRtasNoErr || size < kRtasChunkHeaderSize ||
        size > kRtasChunkHeaderSize + kRtasMaxChunkData)
        return error = "the RTAS process gave no usable chunk size", false;
    // 8-byte aligned storage for the record, as a host allocates it.
    std::vector<std::uint64_t> storage((static_cast<std::size_t>(size) + 7) / 8, 0);
    auto* record = reinterpret_cast<RtasChunkRecord*>(storage.data());
    // size and chunkId are set before getChunk so the routine knows the buffer; a returned size
    // below the header or above the buffer is refused.
    record->size = size;
    record->chunkId = chunkId_;
    if (r.getChunk(process_, chunkId_, record) != kRtasNoErr || record->size < kRtasChunkHeaderSize ||
        record->size > size)
        return error = "the RTAS process gave no chunk", false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(storage.data());
    // Copies the payload bytes after the header, up to the size the process reported.
    state.assign(bytes + kRtasChunkHeaderSize, bytes + record->size);
    return true;
}

bool RTASEffect::SetState(bool, const std::vector<std::uint8_t>& state, bool& accepted, std::string& error)
{
    if (process_ == nullptr)
        return error = "the RTAS process is made by Prepare", false;
    if (state.size() > static_cast<std::size_t>(kRtasMaxChunkData))
        return error = "the state is larger than an RTAS chunk may be", false;
    // Builds the same layout as GetState: zeroed 8-byte-aligned storage, the header fields, then
    // the payload.
    const std::size_t size = kRtasChunkHeaderSize + state.size();
    std::vector<std::uint64_t> storage((size + 7) / 8, 0);
    auto* record = reinterpret_cast<RtasChunkRecord*>(storage.data());
    record->size = static_cast<int32_t>(size);
    record->chunkId = chunkId_;
    // memcpy is skipped for an empty state, whose data() may be null.
    if (!state.empty())
        std::memcpy(reinterpret_cast<std::uint8_t*>(storage.data()) + kRtasChunkHeaderSize, state.data(),
                    state.size());
    // A refusal by the process is reported through accepted; false is returned only for a missing
    // process or an oversized state.
    accepted = library_->Routines().setChunk(process_, chunkId_, record) == kRtasNoErr;
    return true;
}

bool RTASEffect::HasEditor()
{
    int width = 0, height = 0;
    // An editor exists only when the process reports a non-empty view rectangle.
    return EditorSize(width, height);
}

bool RTASEffect::EditorSize(int& width, int& height)
{
    RtasRect rect{0, 0, 0, 0};
    if (process_ == nullptr || library_->Routines().viewRect(process_, &rect) != kRtasNoErr)
        return false;
    // An empty or inverted rectangle counts as no editor; e.g. 0,0 to 400,300 gives 400 by 300.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    return true;
}

bool RTASEffect::OpenEditor(void* parent, std::string& error)
{
    const RtasRoutines& r = library_->Routines();
    if (process_ == nullptr)
        return error = "the RTAS process is made by Prepare", false;
    // The view is made once and kept across open and close; only DeleteProcess deletes it.
    if (view_ == nullptr)
        view_ = r.createView(process_);
    if (view_ == nullptr)
        return error = "the RTAS process gave no view", false;
    // Only the status code is available, so it goes into the message.
    if (const int32_t status = r.setViewPort(process_, parent); status != kRtasNoErr)
        return error = "the RTAS view refused the window (" + std::to_string(status) + ")", false;
    // CloseEditor detaches the port only when this was set.
    viewOpen_ = true;
    return true;
}

void RTASEffect::CloseEditor()
{
    // Detaching passes a null port; with no process there is nothing to detach.
    if (viewOpen_ && process_ != nullptr)
        library_->Routines().setViewPort(process_, nullptr);
    viewOpen_ = false;
}

void RTASEffect::SetEditObserver(EditObserver observer)
{
    editObserver_ = std::move(observer);
    // Connects at once when a process exists; otherwise CreateProcess connects it later.
    ConnectEditObserver();
}

void RTASEffect::ConnectEditObserver()
{
    if (process_ == nullptr)
        return;
    // The snapshot, indexed like controls_, lets Notified scale a raw position to 0..1 without
    // describing the control again.
    controlInfo_.clear();
    for (int i = 0; i < ParamCount(); ++i)
    {
        RtasControlInfo info = {};
        // A failed description leaves a zeroed entry, keeping the indices aligned.
        Control(i, info);
        controlInfo_.push_back(info);
    }
    // With no observer the notifier is cleared; this is passed as the context Notified gets back.
    library_->Routines().setNotifier(process_, editObserver_ ? &RTASEffect::Notified : nullptr, this);
}

void RTASEffect::Notified(void* context, int32_t note, int32_t controlIndex, int32_t value)
{
    auto* self = static_cast<RTASEffect*>(context);
    // Notes for controls not in the list, such as the master bypass, are dropped.
    const auto found = std::find(self->controls_.begin(), self->controls_.end(), controlIndex);
    if (found == self->controls_.end() || !self->editObserver_)
        return;
    const auto index = static_cast<std::size_t>(found - self->controls_.begin());
    HostEdit edit;
    edit.index = static_cast<int>(index);
    // Touch and release bracket a gesture; any other note counts as a value change.
    edit.kind = note == kRtasNoteTouch     ? HostEdit::kBegin
                : note == kRtasNoteRelease ? HostEdit::kEnd
                                           : HostEdit::kSet;
    if (edit.kind == HostEdit::kSet)
    {
        // The range comes from the snapshot and only the value is replaced, e.g. range 0..10 with
        // value 5 gives 0.5.
        RtasControlInfo info = self->controlInfo_[index];
        info.value = value;
        edit.value = Normalized(info);
    }
    self->editObserver_(edit);
}
