/*
 * Hosts one VST2 plug-in. Load calls the library's entry point with HostCallback, checks the
 * record it returns and registers it in a shared table, so that calls from the plug-in back to the
 * host find their HostedPlugin. Prepare, Resume, Process and Suspend then drive the record's
 * dispatcher and process callbacks, re-reading the channel counts whenever the plug-in may have
 * changed them. Every text coming from the plug-in is read within a bounded buffer. HostCallback
 * answers a call in this order: an installed interceptor, then facts that hold for any caller,
 * then the instance's own answers (sample rate, block size, transport, process level).
 */
#include "tools/HostedPlugin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{
// Which HostedPlugin a callback belongs to. Plug-ins may call from their own threads, so
// the table is shared; it is tiny (one entry per hosted instance).
std::mutex gRegistryMutex;
// Pairs each registered record with its host instance. Load adds an entry once the record has a
// dispatcher, and the destructor removes it.
std::vector<std::pair<const AEffect*, HostedPlugin*>> gRegistry;
// The instance whose entry point is running on this thread: plug-ins call back from
// inside the entry point, before the host has seen their record.
thread_local HostedPlugin* tLoading = nullptr;
// Transport fills this and hands the plug-in a pointer to it. Each thread has its own copy, which
// stays valid until that thread's next Transport call.
thread_local VstTimeInfo tTimeInfo;

// Looks the record up under the lock. A null or unregistered record falls back to the instance
// whose entry point is running on this thread, which is none on any other thread.
HostedPlugin* FindInstance(const AEffect* effect)
{
    if (effect != nullptr)
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        for (const auto& [known, instance] : gRegistry)
            if (known == effect)
                return instance;
    }
    return tLoading;
}

// Holds the lock, because plug-ins may call back from their own threads while an entry is added.
void Register(const AEffect* effect, HostedPlugin* instance)
{
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    gRegistry.emplace_back(effect, instance);
}

void Unregister(const HostedPlugin* instance)
{
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    // Removes every entry held by the instance, matched by instance rather than by record.
    std::erase_if(gRegistry, [instance](const auto& entry) { return entry.second == instance; });
}

// A NUL-terminated text from the plug-in, read no further than limit bytes.
std::string BoundedText(const char* text, std::size_t limit)
{
    // A null text reads as empty.
    if (text == nullptr)
        return {};
    // Reads no further than limit bytes: a text with no NUL within them is cut at limit. Control
    // characters then become '?', so "Gain\n" reads as "Gain?".
    const void* end = std::memchr(text, 0, limit);
    const std::size_t n =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : limit;
    std::string out(text, n);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return out;
}

// Copies a host text into a plug-in's area of at least capacity bytes.
void CopyText(void* area, const char* text, std::size_t capacity)
{
    if (area == nullptr || capacity == 0)
        return;
    // Truncates to capacity - 1 bytes so that the terminator always fits. text must not be null.
    const std::size_t n = std::min(std::strlen(text), capacity - 1);
    std::memcpy(area, text, n);
    static_cast<char*>(area)[n] = '\0';
}

// canDo answers: 1 yes, -1 no, 0 for anything this host has never heard of.
VstIntPtr HostCanDo(const char* what)
{
    static const char* const kYes[] = {"sendVstTimeInfo", "startStopProcess"};
    static const char* const kNo[] = {
        "sendVstEvents",    "sendVstMidiEvent",
        "receiveVstEvents", "receiveVstMidiEvent",
        "acceptIOChanges",  "reportConnectionChanges",
        "sizeWindow",       "offline",
        "openFileSelector", "closeFileSelector",
        "supplyIdle",       "shellCategory",
        "editFile",         "sendVstMidiEventFlagIsRealtime",
    };
    if (what == nullptr)
        return 0;
    // The plug-in's question is bounded to 256 bytes before it is compared.
    const std::string text = BoundedText(what, 256);
    for (const char* yes : kYes)
        if (text == yes)
            return 1;
    for (const char* no : kNo)
        if (text == no)
            return -1;
    return 0;
}

// What this host answers whoever asks, instance or not.
bool AnswerFixedFact(VstInt32 opcode, void* ptr, VstIntPtr& answer)
{
    // Answers the version, vendor and product strings, vendor version, canDo and language, whether
    // or not the caller belongs to a known instance.
    switch (opcode)
    {
    case audioMasterVersion:
        answer = kVstVersion;
        return true;
    case audioMasterGetVendorString:
        // The published room is kVstMaxVendorStrLen; hosts customarily fill at most that.
        CopyText(ptr, kHostVendorString, kVstMaxVendorStrLen);
        // Reports success only when the plug-in supplied an area to write into.
        answer = ptr != nullptr ? 1 : 0;
        return true;
    case audioMasterGetProductString:
        CopyText(ptr, kHostProductString, kVstMaxProductStrLen);
        answer = ptr != nullptr ? 1 : 0;
        return true;
    case audioMasterGetVendorVersion:
        answer = kHostVendorVersion;
        return true;
    case audioMasterCanDo:
        answer = HostCanDo(static_cast<const char*>(ptr));
        return true;
    case audioMasterGetLanguage:
        answer = 1; // English
        return true;
    default:
        return false;
    }
}

void SetArrangement(VstSpeakerArrangement& arrangement, int channels)
{
    // Zeroed first, so every field not set below is empty. Counts above two are reported as
    // user-defined.
    arrangement = VstSpeakerArrangement{};
    arrangement.numChannels = channels;
    arrangement.type = channels == 0   ? kSpeakerArrEmpty
                       : channels == 1 ? kSpeakerArrMono
                       : channels == 2 ? kSpeakerArrStereo
                                       : kSpeakerArrUserDefined;
    // Names the speakers "1", "2" and so on, at most eight of them.
    for (int i = 0; i < std::min(channels, 8); ++i)
        std::snprintf(arrangement.speakers[i].name, sizeof arrangement.speakers[i].name, "%d", i + 1);
}

std::string Trim(const std::string& text)
{
    // Only spaces and tabs are trimmed. An all-blank text becomes empty.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

int FindIndexOrName(const std::string& indexOrName, const std::vector<std::string>& names)
{
    // A text of digits only is taken as an index, anything else as a name. For example, " 03 "
    // gives index 3 when there are more than three names.
    const std::string wanted = Trim(indexOrName);
    if (wanted.empty())
        return -1;
    const int count = static_cast<int>(names.size());
    if (std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; }))
    {
        // Refusing more than six digits keeps stoi within int range: 999999 is the largest index
        // it can read.
        if (wanted.size() > 6)
            return -1;
        const int index = std::stoi(wanted);
        return index < count ? index : -1;
    }
    const std::string lower = Lower(wanted);
    // Names are compared trimmed and lower-cased. With duplicate names the first match wins.
    for (int i = 0; i < count; ++i)
        if (Lower(Trim(names[static_cast<std::size_t>(i)])) == lower)
            return i;
    return -1;
}

std::unique_ptr<HostedPlugin> HostedPlugin::Load(const std::string& path, std::string& error)
{
    std::unique_ptr<PluginLibrary> library = PluginLibrary::Open(path, error);
    if (!library)
        return nullptr;

    std::unique_ptr<HostedPlugin> plugin(new HostedPlugin);
    // Set around the entry call, because the plug-in may call back from inside the entry point
    // before its record is known.
    tLoading = plugin.get();
    AEffect* effect = library->Entry()(&HostedPlugin::HostCallback);
    tLoading = nullptr;

    const std::string entry = library->EntryName();
    // Before ownership moves below, a failure only drops the local plugin and library objects, and
    // no effClose is sent.
    if (effect == nullptr)
    {
        error = "plug-in refused to open: " + entry + " in " + path + " answered no effect";
        return nullptr;
    }
    if (effect->magic != kEffectMagic)
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(effect->magic));
        error = "plug-in refused to open: the record from " + entry + " in " + path + " has magic " + hex +
                ", not 'VstP'";
        return nullptr;
    }
    if (effect->dispatcher == nullptr)
    {
        error = "plug-in refused to open: its record has no dispatcher";
        return nullptr;
    }
    // Ownership is taken and the record registered before the remaining checks. A failure from
    // here on destroys plugin, and its destructor sends effClose and unregisters.
    plugin->library_ = std::move(library);
    plugin->effect_ = effect;
    Register(effect, plugin.get());
    if (effect->processReplacing == nullptr && effect->process == nullptr)
    {
        error = "plug-in refused to open: its record has no process callback";
        return nullptr;
    }
    // The declared counts are bounded before the host stores them or uses them as index limits.
    if (effect->numParams < 0 || effect->numParams > kMaxParams || effect->numPrograms < 0 ||
        effect->numPrograms > kMaxPrograms)
    {
        error = "plug-in refused to open: it declares " + std::to_string(effect->numParams) +
                " parameters and " + std::to_string(effect->numPrograms) + " programs";
        return nullptr;
    }
    if (effect->numParams > 0 && (effect->setParameter == nullptr || effect->getParameter == nullptr))
    {
        error = "plug-in refused to open: it declares parameters but no parameter callbacks";
        return nullptr;
    }
    plugin->params_ = effect->numParams;
    plugin->programs_ = effect->numPrograms;
    // Load never sends effOpen. Open does that and re-checks the counts afterwards.
    if (!plugin->CheckCounts(error))
        return nullptr;
    return plugin;
}

HostedPlugin::~HostedPlugin()
{
    // The close runs only for a record Load accepted. A resumed plug-in is suspended first.
    if (effect_ != nullptr)
    {
        if (resumed_)
            Suspend();
        // effClose destroys the plug-in's object; the record is not touched afterwards.
        Dispatch(effClose);
        effect_ = nullptr;
    }
    // Unregistering after effClose lets calls made during the close still find this instance. The
    // library is released last, so the plug-in's code stays loaded until the close has returned.
    Unregister(this);
    library_.reset();
}

// Accepts counts of 0 to kMaxChannels and stores them as the sizes the buffer arrays must have.
// Called after effOpen and again after each Prepare step that may change them.
bool HostedPlugin::CheckCounts(std::string& error)
{
    const int in = effect_->numInputs;
    const int out = effect_->numOutputs;
    if (in < 0 || in > kMaxChannels || out < 0 || out > kMaxChannels)
    {
        error = "plug-in declares " + std::to_string(in) + " inputs and " + std::to_string(out) +
                " outputs; this host takes 0 to " + std::to_string(kMaxChannels);
        return false;
    }
    inputs_ = in;
    outputs_ = out;
    return true;
}

bool HostedPlugin::Open(std::string& error)
{
    Dispatch(effOpen);
    return CheckCounts(error);
}

// The checks come first, so a refused call leaves the stored rate, block size and precision
// unchanged.
bool HostedPlugin::Prepare(double sampleRate, int blockSize, bool doublePrecision, std::string& error)
{
    if (resumed_)
    {
        error = "cannot change the sample rate or block size while processing";
        return false;
    }
    if (!std::isfinite(sampleRate) || sampleRate < 1.0 || sampleRate > 1e6)
    {
        error = "sample rate out of range (1 to 1000000 Hz)";
        return false;
    }
    if (blockSize < 1 || blockSize > kMaxBlockSize)
    {
        error = "block size out of range (1 to " + std::to_string(kMaxBlockSize) + " frames)";
        return false;
    }
    if (doublePrecision && !CanDouble())
    {
        error = "plug-in does not offer 64-bit processing (no effFlagsCanDoubleReplacing)";
        return false;
    }
    // Stored before the dispatches, so a plug-in that asks for the rate or block size while
    // handling them gets the new values.
    sampleRate_ = sampleRate;
    blockSize_ = blockSize;
    doublePrecision_ = doublePrecision;
    // The rate reaches the plug-in as the float opt argument, narrowed from double.
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(effSetBlockSize, 0, blockSize);
    if (!CheckCounts(error))
        return false;
    SetArrangement(inputArrangement_, inputs_);
    SetArrangement(outputArrangement_, outputs_);
    Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&inputArrangement_),
             &outputArrangement_);
    // A plug-in may answer the arrangement by changing its counts; take what it says now.
    if (!CheckCounts(error))
        return false;
    // Sent last, after the arrangement has settled the counts.
    Dispatch(effSetProcessPrecision, 0, doublePrecision ? kVstProcessPrecision64 : kVstProcessPrecision32);
    return true;
}

void HostedPlugin::Resume()
{
    if (resumed_)
        return;
    // Switched on and then started. Suspend undoes the two steps in reverse order, and both calls
    // do nothing when already in the requested state.
    Dispatch(effMainsChanged, 0, 1);
    Dispatch(effStartProcess);
    resumed_ = true;
}

void HostedPlugin::Suspend()
{
    if (!resumed_)
        return;
    Dispatch(effStopProcess);
    Dispatch(effMainsChanged, 0, 0);
    resumed_ = false;
}

bool HostedPlugin::CanDouble() const
{
    // Needs both the flag and the callback, since a flag alone would lead to a null call.
    return (effect_->flags & effFlagsCanDoubleReplacing) != 0 && effect_->processDoubleReplacing != nullptr;
}

bool HostedPlugin::HasChunks() const
{
    return (effect_->flags & effFlagsProgramChunks) != 0;
}

bool HostedPlugin::BeginProcess(int frames)
{
    // The buffer arrays hold exactly the counts checked at Prepare; a plug-in that has
    // grown them since would read past them.
    return resumed_ && frames >= 1 && frames <= blockSize_ && effect_->numInputs == inputs_ &&
           effect_->numOutputs == outputs_;
}

bool HostedPlugin::Process(float** inputs, float** outputs, int frames)
{
    if (!BeginProcess(frames))
        return false;
    // Set for the length of the call, so audioMasterGetCurrentProcessLevel answers offline or
    // realtime during it and user otherwise.
    level_ = mode_ == ProcessMode::Offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
    // The replacing callback is used only when the plug-in flags it and supplies it. Otherwise
    // process is called, after the outputs are zeroed.
    if ((effect_->flags & effFlagsCanReplacing) != 0 && effect_->processReplacing != nullptr)
    {
        effect_->processReplacing(effect_, inputs, outputs, frames);
    }
    else
    {
        // Only the accumulating callback: it adds to what the outputs hold.
        for (int c = 0; c < outputs_; ++c)
            std::fill(outputs[c], outputs[c] + frames, 0.0f);
        effect_->process(effect_, inputs, outputs, frames);
    }
    level_ = kVstProcessLevelUser;
    // Advanced after the block, so Transport reports each block's first sample: after two blocks
    // of 512 frames, the next block sees 1024.
    samplePos_ = samplePos_ + frames;
    return true;
}

bool HostedPlugin::ProcessDouble(double** inputs, double** outputs, int frames)
{
    // CanDouble is checked here as well, because processDoubleReplacing may be null.
    if (!CanDouble() || !BeginProcess(frames))
        return false;
    level_ = mode_ == ProcessMode::Offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
    level_ = kVstProcessLevelUser;
    samplePos_ = samplePos_ + frames;
    return true;
}

VstIntPtr HostedPlugin::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Requires a record: effect_ must be non-null.
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string HostedPlugin::QueryText(VstInt32 opcode, VstInt32 index)
{
    // The area is zeroed, so a plug-in that writes nothing yields an empty text. The read is
    // bounded by kTextLimit.
    char area[kTextRoom] = {};
    Dispatch(opcode, index, 0, area);
    return BoundedText(area, kTextLimit);
}

std::string HostedPlugin::EffectName()
{
    return QueryText(effGetEffectName, 0);
}

std::string HostedPlugin::VendorString()
{
    return QueryText(effGetVendorString, 0);
}

std::string HostedPlugin::ProductString()
{
    return QueryText(effGetProductString, 0);
}

std::string HostedPlugin::ParamName(int index)
{
    return index >= 0 && index < params_ ? QueryText(effGetParamName, index) : std::string();
}

std::string HostedPlugin::ParamLabel(int index)
{
    return index >= 0 && index < params_ ? QueryText(effGetParamLabel, index) : std::string();
}

std::string HostedPlugin::ParamDisplay(int index)
{
    return index >= 0 && index < params_ ? QueryText(effGetParamDisplay, index) : std::string();
}

std::string HostedPlugin::ProgramName(int index)
{
    if (index < 0 || index >= programs_)
        return {};
    char area[kTextRoom] = {};
    // A zero answer is taken as no name, whatever the area holds.
    if (Dispatch(effGetProgramNameIndexed, index, -1, area) == 0)
        return {};
    return BoundedText(area, kTextLimit);
}

VstIntPtr HostedPlugin::VendorVersion()
{
    return Dispatch(effGetVendorVersion);
}

VstIntPtr HostedPlugin::Category()
{
    return Dispatch(effGetPlugCategory);
}

VstIntPtr HostedPlugin::VstVersion()
{
    return Dispatch(effGetVstVersion);
}

VstIntPtr HostedPlugin::TailSize()
{
    return Dispatch(effGetTailSize);
}

VstIntPtr HostedPlugin::CanDo(const char* what)
{
    // The plug-in receives a writable copy: the interface passes a plain char pointer.
    std::vector<char> text(what, what + std::strlen(what) + 1);
    return Dispatch(effCanDo, 0, 0, text.data());
}

bool HostedPlugin::PinProperties(bool input, int index, VstPinProperties& properties)
{
    // Zeroed first, so fields the plug-in does not write read as empty.
    properties = VstPinProperties{};
    const bool answered =
        Dispatch(input ? effGetInputProperties : effGetOutputProperties, index, 0, &properties) != 0;
    // Terminate the texts whatever the plug-in wrote.
    properties.label[sizeof properties.label - 1] = '\0';
    properties.shortLabel[sizeof properties.shortLabel - 1] = '\0';
    return answered;
}

bool HostedPlugin::SetParameter(int index, float normalized)
{
    // The negated range test also refuses NaN, which fails both comparisons.
    if (index < 0 || index >= params_ || !(normalized >= 0.0f && normalized <= 1.0f))
        return false;
    effect_->setParameter(effect_, index, normalized);
    return true;
}

float HostedPlugin::GetParameter(int index)
{
    if (index < 0 || index >= params_)
        return 0.0f;
    // The plug-in's value is returned as it stands, without a range check.
    return effect_->getParameter(effect_, index);
}

bool HostedPlugin::SetParameterText(int index, const std::string& text)
{
    if (index < 0 || index >= params_)
        return false;
    // Passes a writable, NUL-terminated copy of the text. A nonzero answer means the plug-in
    // parsed it.
    std::vector<char> area(text.begin(), text.end());
    area.push_back('\0');
    return Dispatch(effString2Parameter, index, 0, area.data()) != 0;
}

int HostedPlugin::FindParameter(const std::string& indexOrName)
{
    std::vector<std::string> names;
    for (int i = 0; i < params_; ++i)
        names.push_back(ParamName(i));
    return FindIndexOrName(indexOrName, names);
}

VstIntPtr HostedPlugin::CurrentProgram()
{
    return Dispatch(effGetProgram);
}

bool HostedPlugin::SetProgram(int index)
{
    if (index < 0 || index >= programs_)
        return false;
    // Brackets the change with the begin and end calls around effSetProgram.
    Dispatch(effBeginSetProgram);
    Dispatch(effSetProgram, 0, index);
    Dispatch(effEndSetProgram);
    return true;
}

bool HostedPlugin::GetChunk(bool bank, std::vector<std::uint8_t>& chunk, std::string& error)
{
    chunk.clear();
    void* data = nullptr;
    // Index 0 asks for the bank chunk, 1 for the program chunk. The plug-in keeps the data, and
    // the host copies it before it returns.
    const VstIntPtr size = Dispatch(effGetChunk, bank ? 0 : 1, 0, &data);
    if (size <= 0 || data == nullptr)
    {
        error = "plug-in handed out no state (effGetChunk answered " + std::to_string(size) +
                (data == nullptr ? " and no data" : "") +
                (HasChunks() ? ")" : "; it does not flag effFlagsProgramChunks)");
        return false;
    }
    // A size above kMaxChunkBytes is refused before any byte is read.
    if (static_cast<std::size_t>(size) > kMaxChunkBytes)
    {
        error = "plug-in's state chunk claims " + std::to_string(size) + " bytes; this host takes at most " +
                std::to_string(kMaxChunkBytes);
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    chunk.assign(bytes, bytes + size);
    return true;
}

bool HostedPlugin::SetChunk(bool bank, const std::vector<std::uint8_t>& chunk, bool& accepted,
                            std::string& error)
{
    accepted = false;
    if (chunk.empty() || chunk.size() > kMaxChunkBytes)
    {
        error = "state chunk of " + std::to_string(chunk.size()) + " bytes is not loadable";
        return false;
    }
    // The plug-in receives a pointer to a writable copy, so the caller's vector is left untouched.
    // A zero answer leaves accepted false but still returns true.
    std::vector<std::uint8_t> copy(chunk);
    accepted = Dispatch(effSetChunk, bank ? 0 : 1, static_cast<VstIntPtr>(copy.size()), copy.data()) != 0;
    return true;
}

const VstTimeInfo* HostedPlugin::Transport()
{
    const double position = samplePos_;
    const bool playing = resumed_;
    VstTimeInfo& t = tTimeInfo;
    t = VstTimeInfo{};
    t.samplePos = position;
    t.sampleRate = sampleRate_;
    t.tempo = kHostTempo;
    // Quarter notes elapsed since sample 0. At 48000 Hz and a tempo of 120, sample 96000 lies two
    // seconds in, which gives ppqPos 4.0 and barStartPos 4.0 in a four-beat bar.
    t.ppqPos = position / sampleRate_ * (kHostTempo / 60.0);
    t.barStartPos = std::floor(t.ppqPos / 4.0) * 4.0;
    t.timeSigNumerator = 4;
    t.timeSigDenominator = 4;
    t.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    if (playing)
        t.flags |= kVstTransportPlaying;
    // exchange records the state now reported. The changed flag is set only on the first call
    // after playing differs from what was last reported.
    if (reportedPlaying_.exchange(playing) != playing)
        t.flags |= kVstTransportChanged;
    return &t;
}

VstIntPtr VSTCALLBACK HostedPlugin::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                 VstIntPtr value, void* ptr, float opt)
{
    // An interceptor sees every call first, including the fixed facts. A caller with no known
    // instance gets only those facts, or 0.
    HostedPlugin* instance = FindInstance(effect);
    const HostCall call{opcode, index, value, ptr, opt};
    if (instance != nullptr && instance->interceptor_)
        return instance->interceptor_(*instance, call);
    VstIntPtr answer = 0;
    if (AnswerFixedFact(opcode, ptr, answer))
        return answer;
    if (instance == nullptr)
        return 0;
    return instance->Answer(opcode, index, value, ptr, opt);
}

// The same answers HostCallback gives without an interceptor, for an interceptor to fall back on.
VstIntPtr HostedPlugin::DefaultAnswer(const HostCall& call)
{
    VstIntPtr answer = 0;
    if (AnswerFixedFact(call.opcode, call.ptr, answer))
        return answer;
    return Answer(call.opcode, call.index, call.value, call.ptr, call.opt);
}

VstIntPtr HostedPlugin::Answer(VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode)
    {
    case audioMasterCurrentId:
        return effect_ != nullptr ? effect_->uniqueID : 0;
    case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(Transport());
    case audioMasterGetSampleRate:
        // The rate is truncated to a whole number of hertz.
        return static_cast<VstIntPtr>(sampleRate_);
    case audioMasterGetBlockSize:
        return blockSize_;
    case audioMasterGetCurrentProcessLevel:
        return level_;
    case audioMasterGetAutomationState:
        return 1; // automation off: this host neither reads nor writes automation
    default:
        // Automate, begin/end edit, idle, display updates: nothing to do for a host without
        // a user interface. MIDI and I/O changes are not taken (canDo says so).
        return 0;
    }
}
