/*
 * Hosts an AAX plug-in library behind the tool's effect interface. Load opens and starts the
 * library, registers it to fill collection_ with a description, and chooses a component whose
 * input and output stem formats match the channel count. Prepare builds the processing instance,
 * and rebuilds it when the sample rate changes, carrying over its state chunk. Process,
 * parameters, state and the editor all need that instance and fail or do nothing without it.
 * Parameters are reached by ID through the instance's parameter interface, and the editor is made
 * on first use.
 */
#include "tools/AAXEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Stem formats of the components: mono and stereo.
constexpr std::uint32_t kStemMono = 0x00000001;
// These values are compared with the components' stem-format properties when a component is
// chosen.
constexpr std::uint32_t kStemStereo = 0x00010002;
// Parameter texts: IDs and names are short; value strings too.
constexpr int32_t kTextBytes = 256;
// A parameter list larger than this is not believed.
constexpr int32_t kMaxParams = 100000;
} // namespace

std::vector<const char*> AAXEffect::EntryNames()
{
    return {kExportRegisterPlugin, kExportRegisterComponent, kExportGetClassFactory, kExportCanUnloadNow,
            kExportStartup,        kExportShutdown,          kExportGetSDKVersion};
}

std::unique_ptr<AAXEffect> AAXEffect::Load(const std::string& path, int channels, std::string& error)
{
    std::unique_ptr<AAXEffect> effect(new AAXEffect(channels));
    effect->library_ = AAXLibrary::Open(path, error);
    if (!effect->library_)
        return nullptr;
    if (const AAX_Result r = effect->library_->Startup(); r != kAAXSuccess)
    {
        error = "the AAX library's start-up answered " + std::to_string(r);
        // Dropping the library here keeps the destructor from calling Shutdown after a failed
        // start-up; later failures keep it, so the library is shut down.
        effect->library_.reset();
        return nullptr;
    }
    const AAX_Result registered = effect->library_->Register(effect->collection_, &effect->definition_);
    const HostEffect* described = effect->collection_.Effect();
    if (registered != kAAXSuccess || described == nullptr)
    {
        error =
            "the AAX library described no effect (registration answered " + std::to_string(registered) + ")";
        return nullptr;
    }
    const std::uint32_t wanted = channels == 1 ? kStemMono : kStemStereo;
    // No loop break: when several components match, the last one is used.
    for (const HostComponent* c : described->components)
        if (c->renderProc != nullptr && c->renderProperties != nullptr &&
            static_cast<std::uint32_t>(c->renderProperties->Value(kPropertyInputStemFormat)) == wanted &&
            static_cast<std::uint32_t>(c->renderProperties->Value(kPropertyOutputStemFormat)) == wanted)
            effect->component_ = c;
    if (effect->component_ == nullptr)
    {
        error = std::string("the AAX library describes no ") + (channels == 1 ? "mono" : "stereo") +
                " component with a render procedure";
        return nullptr;
    }
    return effect;
}

AAXEffect::~AAXEffect()
{
    // The editor is built on the instance and the instance on the library, so they are released in
    // that order before Shutdown.
    editor_.reset();
    instance_.reset();
    if (library_)
        library_->Shutdown();
}

std::string AAXEffect::Name()
{
    const HostEffect* described = collection_.Effect();
    return described != nullptr && !described->names.empty() ? described->names.front() : std::string();
}

void AAXEffect::Describe(std::ostream& out)
{
    uint64_t sdk = 0;
    // library_ is always set once Load has succeeded.
    library_->getSDKVersion(&sdk);
    char version[32];
    std::snprintf(version, sizeof version, "0x%016llX", static_cast<unsigned long long>(sdk));
    out << "SDK version    " << version << "\n";
    PrintDescription(collection_, out);
    out << "inputs         " << channels_ << "\n";
    out << "outputs        " << channels_ << "\n";
}

bool AAXEffect::Prepare(double sampleRate, int blockSize, bool doublePrecision, std::string& error)
{
    if (!CheckPrepare(sampleRate, blockSize, doublePrecision, error))
        return false;
    // A new block size alone keeps the existing instance; only a missing instance or a different
    // sample rate rebuilds it.
    if (!instance_ || sampleRate != sampleRate_)
    {
        std::vector<std::uint8_t> state;
        // The old instance's state is saved before it is released, so the rebuilt instance
        // continues where the old one stopped.
        if (instance_)
            state = instance_->GetChunk();
        // On any failure below, instance_ stays empty and the saved state is lost; the next
        // Prepare starts from a fresh instance.
        editor_.reset();
        instance_.reset();
        auto instance = std::make_unique<HostInstance>(*collection_.Effect(), *component_,
                                                       static_cast<float>(sampleRate));
        if (!instance->Created())
            return error = "the AAX factory made no effect", false;
        if (const AAX_Result r = instance->Initialize(); r != kAAXSuccess)
            return error = "the AAX effect's initialisation answered " + std::to_string(r), false;
        if (!state.empty() && instance->SetChunk(state) != kAAXSuccess)
            return error = "the new AAX instance refused the previous one's state", false;
        instance_ = std::move(instance);
        // The observer is connected again because it maps parameter IDs taken from this new
        // instance.
        ConnectEditObserver();
    }
    sampleRate_ = sampleRate;
    blockSize_ = blockSize;
    return true;
}

void AAXEffect::Rewind()
{
    if (instance_)
        instance_->transport.sampleLocation = 0;
}

bool AAXEffect::Process(float** inputs, float** outputs, int frames)
{
    if (!Takes(frames))
        return false;
    instance_->transport.playing = true;
    instance_->Render(inputs, outputs, frames);
    // The sample location advances by each block, so the next block's transport follows on; Rewind
    // sets it back to zero.
    instance_->transport.sampleLocation += frames;
    return true;
}

std::string AAXEffect::ParamId(int index)
{
    char id[kTextBytes] = {};
    // Passing one byte less than the buffer keeps its last byte zero, and strnlen below stays
    // within the buffer even if the text is not terminated.
    if (!instance_ || index < 0 || index >= ParamCount() ||
        instance_->parameters->GetParameterIDFromIndex(index, id, kTextBytes - 1) != kAAXSuccess)
        return {};
    return std::string(id, strnlen(id, kTextBytes - 1));
}

int AAXEffect::ParamCount()
{
    int32_t count = 0;
    if (!instance_ || instance_->parameters->GetNumberOfParameters(&count) != kAAXSuccess)
        return 0;
    // A negative count or one above kMaxParams counts as no parameters, so loops over ParamCount
    // stay bounded.
    return count < 0 || count > kMaxParams ? 0 : count;
}

std::string AAXEffect::ParamName(int index)
{
    const std::string id = ParamId(index);
    char name[kTextBytes] = {};
    if (id.empty() ||
        instance_->parameters->GetParameterName(id.c_str(), name, kTextBytes - 1) != kAAXSuccess)
        return {};
    return std::string(name, strnlen(name, kTextBytes - 1));
}

std::string AAXEffect::ParamDisplay(int index)
{
    const std::string id = ParamId(index);
    char text[kTextBytes] = {};
    if (id.empty() ||
        instance_->parameters->GetParameterValueString(id.c_str(), text, kTextBytes - 1) != kAAXSuccess)
        return {};
    return std::string(text, strnlen(text, kTextBytes - 1));
}

double AAXEffect::GetParameter(int index)
{
    const std::string id = ParamId(index);
    double value = 0.0;
    if (id.empty() || instance_->parameters->GetParameterNormalizedValue(id.c_str(), &value) != kAAXSuccess)
        return 0.0;
    return value;
}

bool AAXEffect::SetParameter(int index, double normalized)
{
    const std::string id = ParamId(index);
    // The negated range test also rejects NaN, which fails both comparisons.
    if (id.empty() || !(normalized >= 0.0 && normalized <= 1.0))
        return false;
    // Source 0: the host's own change (a user's or automation's), as an update from the host.
    return instance_->parameters->UpdateParameterNormalizedValue(id.c_str(), normalized, 0) == kAAXSuccess;
}

void AAXEffect::SetParameterUnchecked(int index, double value)
{
    const std::string id = ParamId(index);
    if (!id.empty())
        instance_->parameters->UpdateParameterNormalizedValue(id.c_str(), value, 0);
}

std::vector<HostTextWrite> AAXEffect::TextWrites(int parameter)
{
    std::vector<HostTextWrite> writes;
    if (!instance_ || parameter < 0 || parameter >= ParamCount())
        return writes;
    AAX_IEffectParameters* parameters = instance_->parameters;
    const std::string id = ParamId(parameter);
    // Each parameter gets three writes at two buffer sizes, six in all; here the full size is
    // passed to the plug-in, unlike ParamId's size minus one.
    for (const std::size_t room : {std::size_t{64}, std::size_t{5}})
    {
        const auto size = static_cast<int32_t>(room);
        char suffix[48];
        // For example "(3, 5 bytes)", added to each call's name.
        std::snprintf(suffix, sizeof suffix, "(%d, %zu bytes)", parameter, room);
        auto add = [&](const char* name, bool showsValue, std::function<bool(void*)> call)
        {
            HostTextWrite write;
            write.name = name;
            write.name += suffix;
            write.room = room;
            // The whole area, from offset 0, is marked as text the call may write.
            write.texts = {{0, room}};
            write.showsValue = showsValue;
            write.call = std::move(call);
            writes.push_back(std::move(write));
        };
        add("GetParameterIDFromIndex", false,
            [parameters, parameter, size](void* area) {
                return parameters->GetParameterIDFromIndex(parameter, static_cast<char*>(area), size) ==
                       kAAXSuccess;
            });
        add("GetParameterName", false,
            [parameters, id, size](void* area) {
                return parameters->GetParameterName(id.c_str(), static_cast<char*>(area), size) ==
                       kAAXSuccess;
            });
        // Only the value string depends on the parameter's current value.
        add("GetParameterValueString", true,
            [parameters, id, size](void* area) {
                return parameters->GetParameterValueString(id.c_str(), static_cast<char*>(area), size) ==
                       kAAXSuccess;
            });
    }
    return writes;
}

bool AAXEffect::GetState(bool, std::vector<std::uint8_t>& state, std::string& error)
{
    if (!instance_)
        return error = "the AAX instance is made by Prepare", false;
    const std::vector<unsigned char> chunk = instance_->GetChunk();
    // An empty chunk counts as a failure rather than as empty state.
    if (chunk.empty())
        return error = "the AAX effect gave no state chunk", false;
    state.assign(chunk.begin(), chunk.end());
    return true;
}

bool AAXEffect::SetState(bool, const std::vector<std::uint8_t>& state, bool& accepted, std::string& error)
{
    if (!instance_)
        return error = "the AAX instance is made by Prepare", false;
    if (state.size() > kMaxStateBytes)
        return error = "the state is too large", false;
    // The return value only tells whether the call was made; whether the plug-in took the state is
    // reported through accepted.
    accepted = instance_->SetChunk(std::vector<unsigned char>(state.begin(), state.end())) == kAAXSuccess;
    return true;
}

bool AAXEffect::HasEditor()
{
    // This reads only the description, so it needs no instance.
    return collection_.Effect()->Proc(1) != nullptr;
}

bool AAXEffect::MakeEditor(std::string& error)
{
    // Repeated calls reuse the first editor.
    if (editor_)
        return true;
    if (!instance_)
        return error = "the AAX instance is made by Prepare", false;
    auto editor = std::make_unique<HostEditor>(*collection_.Effect(), *instance_);
    if (!editor->Created())
        return error = "the AAX editor factory made no editor object", false;
    if (const AAX_Result r = editor->Initialize(); r != kAAXSuccess)
        return error = "the AAX editor object's initialisation answered " + std::to_string(r), false;
    editor_ = std::move(editor);
    return true;
}

bool AAXEffect::EditorSize(int& width, int& height)
{
    std::string error;
    if (!MakeEditor(error))
        return false;
    const AAX_Point size = editor_->ViewSize();
    // The negated test also rejects NaN sizes, as well as zero, negative or very large ones; the
    // accepted values are truncated to whole pixels.
    if (!(size.horz > 0.0f && size.vert > 0.0f && size.horz < 1e5f && size.vert < 1e5f))
        return false;
    width = static_cast<int>(size.horz);
    height = static_cast<int>(size.vert);
    return true;
}

bool AAXEffect::OpenEditor(void* parent, std::string& error)
{
    if (!MakeEditor(error))
        return false;
    if (const AAX_Result r = editor_->Open(parent); r != kAAXSuccess)
        return error = "the AAX editor refused its view container (" + std::to_string(r) + ")", false;
    return true;
}

void AAXEffect::EditorIdle()
{
    // Only an editor that has a GUI object gets the timer call.
    if (editor_ && editor_->gui != nullptr)
        editor_->gui->TimerWakeup();
}

void AAXEffect::SetEditObserver(EditObserver observer)
{
    editObserver_ = std::move(observer);
    // Without an instance this only stores the observer; Prepare connects it once an instance
    // exists.
    ConnectEditObserver();
}

void AAXEffect::ConnectEditObserver()
{
    if (!instance_)
        return;
    if (!editObserver_)
    {
        instance_->automation.observer = nullptr;
        return;
    }
    // The IDs are taken once, at connection time; an automation call with an ID not among them
    // reports index -1.
    std::vector<std::string> ids;
    for (int i = 0; i < ParamCount(); ++i)
        ids.push_back(ParamId(i));
    instance_->automation.observer = [ids, observer = editObserver_](const AutomationCall& call)
    {
        const auto found = std::find(ids.begin(), ids.end(), call.id);
        const int index = found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
        // 'T' starts an edit gesture and 'R' ends it; any other kind is a value change.
        const HostEdit::Kind kind = call.kind == 'T'   ? HostEdit::kBegin
                                    : call.kind == 'R' ? HostEdit::kEnd
                                                       : HostEdit::kSet;
        observer({kind, index, call.value});
    };
}
