/*
 * Implements the host side declared in AAXHost.h. The description objects append whatever a
 * library reports to public vectors, and most of their calls return the shared FailurePlan's next
 * answer, so a test can fail one chosen call of a registration. HostInstance creates the effect
 * through procedure 0 and answers as controller, automation delegate and transport. Its Render
 * builds one context from the component's declared fields and calls the render procedure.
 * HostEditor wraps the object made by procedure 1, and AAXLibrary resolves the seven exports and
 * registers through a temporary HostUnknown.
 */
#include "tools/AAXHost.h"
#include "tools/FourCharText.h"

#include "tools/PluginModule.h"

#include <cstdio>
#include <cstring>

// ---- Description ----

AAX_Result HostPropertyMap::AddProperty(int32_t property, int32_t value)
{
    // The property is stored before the plan is asked, so a call the plan fails still leaves its
    // entry. Every map, component and effect of one collection points at the same plan, so failAt
    // counts calls across the whole description: with failAt 2, the third counted call returns
    // code.
    properties.emplace_back(property, value);
    return plan_->Next();
}

bool HostPropertyMap::Has(int32_t property) const
{
    for (const auto& p : properties)
        if (p.first == property)
            return true;
    return false;
}

// The first match wins, and 0 for an absent property looks the same as a stored 0; use Has to tell
// them apart.
int32_t HostPropertyMap::Value(int32_t property) const
{
    for (const auto& p : properties)
        if (p.first == property)
            return p.second;
    return 0;
}

AAX_Result HostComponent::AddAudioIn(int32_t field)
{
    // Fields are appended without checking for duplicates, and Field returns the first entry with
    // a given index.
    fields.push_back({field, HostField::kAudioIn, 0, 0, "", 0});
    return plan_->Next();
}

AAX_Result HostComponent::AddAudioOut(int32_t field)
{
    fields.push_back({field, HostField::kAudioOut, 0, 0, "", 0});
    return plan_->Next();
}

AAX_Result HostComponent::AddAudioBufferLength(int32_t field)
{
    fields.push_back({field, HostField::kBlockLength, 0, 0, "", 0});
    return plan_->Next();
}

AAX_Result HostComponent::AddPrivateData(int32_t field, int32_t size)
{
    fields.push_back({field, HostField::kPrivateData, size, 0, "", 0});
    return plan_->Next();
}

AAX_Result HostComponent::AddMIDINode(int32_t field, int32_t nodeType, const char* name, uint32_t channelMask)
{
    // A null name is stored as an empty string.
    fields.push_back({field, HostField::kMidiNode, 0, nodeType, name ? name : "", channelMask});
    return plan_->Next();
}

AAX_Result HostComponent::AddMeters(int32_t field, const uint32_t*, uint32_t count)
{
    // The meter IDs are dropped; only the count is kept, as size, and Render uses it to size the
    // meter buffer.
    fields.push_back({field, HostField::kMeters, int32_t(count), 0, "", 0});
    return plan_->Next();
}

AAX_Result HostComponent::AddExtraEntry(int32_t kind, uint32_t first, uint32_t second)
{
    extras.push_back({kind, first, second});
    return plan_->Next();
}

AAX_IPropertyMap* HostComponent::NewPropertyMap()
{
    // The component owns its maps, so the pointers it hands out stay valid while the component
    // lives; making a map is not counted by the plan.
    maps_.push_back(std::make_unique<HostPropertyMap>(plan_));
    return maps_.back().get();
}

AAX_Result HostComponent::AddProcessProcNative(AAX_RenderProc proc, AAX_IPropertyMap* properties)
{
    renderProc = proc;
    // The cast requires a map made by NewPropertyMap. A later call replaces both the procedure and
    // the properties, so the last call wins.
    renderProperties = static_cast<const HostPropertyMap*>(properties);
    return plan_->Next();
}

const HostField* HostComponent::Field(int32_t field) const
{
    for (const HostField& f : fields)
        if (f.field == field)
            return &f;
    return nullptr;
}

AAX_IComponentDescriptor* HostEffect::NewComponentDescriptor()
{
    // Made components are owned here whether or not they are added; only those passed to
    // AddComponent appear in components.
    owned_.push_back(std::make_unique<HostComponent>(plan_));
    return owned_.back().get();
}

AAX_Result HostEffect::AddComponent(AAX_IComponentDescriptor* component)
{
    components.push_back(static_cast<const HostComponent*>(component));
    return plan_->Next();
}

AAX_Result HostEffect::AddName(const char* name)
{
    names.emplace_back(name ? name : "");
    return plan_->Next();
}

AAX_Result HostEffect::AddCategory(uint32_t categoryBits)
{
    categories.push_back(categoryBits);
    return plan_->Next();
}

AAX_Result HostEffect::AddProcPtr(AAX_ProcPtr proc, int32_t procID)
{
    procs.emplace_back(procID, proc);
    return plan_->Next();
}

// The whole list is scanned and the last match is kept, so a re-registration overrides. With procs
// {(0,a),(1,b),(0,c)}, Proc(0) gives c.
AAX_ProcPtr HostEffect::Proc(int32_t procID) const
{
    AAX_ProcPtr found = nullptr;
    for (const auto& p : procs)
        if (p.first == procID)
            found = p.second;
    return found;
}

AAX_Result HostPluginDefinition::QueryInterface(const AAX_GUID& iid, void** out)
{
    // Setting answer to false makes the definition refuse every interface; only
    // kIIDPluginDefinition is answered, with a reference added.
    if (answer && iid == kIIDPluginDefinition)
    {
        *out = this;
        AddRef();
        return kAAXSuccess;
    }
    *out = nullptr;
    return kAAXErrorNullObject;
}

AAX_Result HostCollection::QueryInterface(const AAX_GUID& iid, void** out)
{
    if (iid == kIIDCollection)
    {
        *out = static_cast<AAX_ICollection*>(this);
        AddRef();
        return kAAXSuccess;
    }
    *out = nullptr;
    return kAAXErrorNullObject;
}

AAX_IEffectDescriptor* HostCollection::NewDescriptor()
{
    // With giveDescriptor off, null comes back and the plan is not consulted; every descriptor
    // gets this collection's plan.
    if (!giveDescriptor)
        return nullptr;
    descriptors_.push_back(std::make_unique<HostEffect>(&plan));
    return descriptors_.back().get();
}

AAX_Result HostCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor)
{
    // A null ID is recorded as "". The call is counted by the plan, unlike the maker, package and
    // version setters below, which always succeed and keep every repeated value.
    effects.emplace_back(effectID ? effectID : "", static_cast<const HostEffect*>(descriptor));
    return plan.Next();
}

AAX_Result HostCollection::SetManufacturerName(const char* name)
{
    makerNames.emplace_back(name ? name : "");
    return kAAXSuccess;
}

AAX_Result HostCollection::AddPackageName(const char* name)
{
    packageNames.emplace_back(name ? name : "");
    return kAAXSuccess;
}

AAX_Result HostCollection::SetPackageVersion(uint32_t version)
{
    versions.push_back(version);
    return kAAXSuccess;
}

AAX_Result HostUnknown::QueryInterface(const AAX_GUID& iid, void** out)
{
    // A HostUnknown with no collection, such as the one AAXLibrary keeps, answers no interface.
    if (collection_)
        return collection_->QueryInterface(iid, out);
    *out = nullptr;
    return kAAXErrorNullObject;
}

namespace
{
std::string Hex(uint32_t value)
{
    char text[16];
    // "0x" and eight digits plus the terminator need 11 bytes, so 16 leaves room; for example,
    // 65538 prints as 0x00010002.
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

const char* FieldKindName(HostField::Kind kind)
{
    switch (kind)
    {
    case HostField::kAudioIn:
        return "audio in";
    case HostField::kAudioOut:
        return "audio out";
    case HostField::kBlockLength:
        return "block length";
    case HostField::kPrivateData:
        return "private data";
    case HostField::kMidiNode:
        return "MIDI node";
    case HostField::kMeters:
        return "meters";
    }
    // Reached only for a value outside the enum.
    return "?";
}

std::string PropertyText(int32_t property, int32_t value)
{
    switch (property)
    {
    // The four ID properties are shown as text and hex, stem formats as hex only, and all others
    // in decimal.
    case kPropertyMakerID:
    case kPropertyProductID:
    case kPropertyPlugInIDNative:
    case kPropertyPlugInIDAudioSuite:
    {
        std::string text(1, '\'');
        text.append(FourCharText(uint32_t(value))).append("' (").append(Hex(uint32_t(value))).append(")");
        return text;
    }
    case kPropertyInputStemFormat:
    case kPropertyOutputStemFormat:
        return Hex(uint32_t(value));
    default:
        return std::to_string(value);
    }
}
} // namespace

void PrintDescription(const HostCollection& collection, std::ostream& out)
{
    // Effect() is the first descriptor handed out, not necessarily one passed to AddEffect; the
    // effect-added line lists the IDs separately.
    const HostEffect* effect = collection.Effect();
    if (!effect)
    {
        out << "no effect described\n";
        return;
    }
    out << "effect names:";
    for (const std::string& n : effect->names)
        out << " \"" << n << "\"";
    out << "\npackage names:";
    for (const std::string& n : collection.packageNames)
        out << " \"" << n << "\"";
    out << "\ncategory:";
    for (uint32_t c : effect->categories)
        out << " " << Hex(c);
    out << "\nmaker names:";
    for (const std::string& n : collection.makerNames)
        out << " \"" << n << "\"";
    out << "\npackage version:";
    for (uint32_t v : collection.versions)
        out << " " << Hex(v);
    out << "\neffect added:";
    for (const auto& e : collection.effects)
        out << " \"" << e.first << "\"";
    out << "\nfactories:";
    // A factory registered with a null pointer is printed with "(none)".
    for (const auto& p : effect->procs)
        out << " " << p.first << (p.second ? "" : "(none)");
    out << "\n";
    int index = 0;
    for (const HostComponent* c : effect->components)
    {
        const HostPropertyMap* props = c->renderProperties;
        out << "component " << index++ << ":";
        // Without render properties, a component line shows only whether its render procedure is
        // set.
        if (props)
            out << " in " << Hex(uint32_t(props->Value(kPropertyInputStemFormat))) << " out "
                << Hex(uint32_t(props->Value(kPropertyOutputStemFormat))) << " native '"
                << FourCharText(uint32_t(props->Value(kPropertyPlugInIDNative))) << "' offline '"
                << FourCharText(uint32_t(props->Value(kPropertyPlugInIDAudioSuite))) << "'";
        out << " render procedure " << (c->renderProc ? "set" : "none") << "\n";
        for (const HostField& f : c->fields)
        {
            out << "  field " << f.field << ": " << FieldKindName(f.kind);
            if (f.kind == HostField::kPrivateData)
                out << " " << f.size << " bytes";
            if (f.kind == HostField::kMidiNode)
                out << " type " << f.nodeType << " \"" << f.name << "\" mask " << Hex(f.mask);
            out << "\n";
        }
        if (props)
            for (const auto& p : props->properties)
                out << "  property " << p.first << " = " << PropertyText(p.first, p.second) << "\n";
    }
}

// ---- Instances ----

AAX_Result HostController::GetSampleRate(float* rate)
{
    *rate = sampleRate;
    return kAAXSuccess;
}

AAX_Result HostController::GetInputStemFormat(uint32_t* format)
{
    *format = inputStem;
    return kAAXSuccess;
}

AAX_Result HostController::GetOutputStemFormat(uint32_t* format)
{
    *format = outputStem;
    return kAAXSuccess;
}

AAX_Result HostController::SetSignalLatency(int32_t frames)
{
    // Every report is kept in order, so the last entry is the latency most recently announced.
    latencies.push_back(frames);
    return kAAXSuccess;
}

void HostAutomation::Record(const AutomationCall& call)
{
    // When an observer is set, it takes precedence and calls stays empty.
    if (observer)
        observer(call);
    else
        calls.push_back(call);
}

AAX_Result HostAutomation::TouchParameter(const char* id)
{
    Record({'T', id, 0.0});
    return kAAXSuccess;
}

AAX_Result HostAutomation::PostSetValueRequest(const char* id, double normalized)
{
    Record({'S', id, normalized});
    // The value is pushed straight back into the effect, so it has changed before this request
    // returns; echoTo is null when no effect was created.
    if (echoTo)
        echoTo->UpdateParameterNormalizedValue(id, normalized, 0);
    return kAAXSuccess;
}

AAX_Result HostAutomation::ReleaseParameter(const char* id)
{
    Record({'R', id, 0.0});
    return kAAXSuccess;
}

AAX_Result HostTransport::GetCurrentTempo(double* bpm)
{
    *bpm = tempo;
    return kAAXSuccess;
}

AAX_Result HostTransport::GetCurrentMeter(int32_t* num, int32_t* den)
{
    *num = numerator;
    *den = denominator;
    return kAAXSuccess;
}

AAX_Result HostTransport::IsTransportPlaying(bool* p)
{
    *p = playing;
    return kAAXSuccess;
}

AAX_Result HostTransport::GetCurrentTickPosition(int64_t* t)
{
    *t = ticks;
    return kAAXSuccess;
}

AAX_Result HostTransport::GetCurrentLoopPosition(bool* l, int64_t* s, int64_t* e)
{
    *l = looping;
    *s = loopStart;
    *e = loopEnd;
    return kAAXSuccess;
}

AAX_Result HostTransport::GetCurrentNativeSampleLocation(int64_t* s)
{
    *s = sampleLocation;
    return kAAXSuccess;
}

HostInstance::HostInstance(const HostEffect& effect, const HostComponent& comp, float sampleRate)
    : component(comp), blocks_(kFieldCount)
{
    // The controller reports this rate for the whole life of the instance.
    controller.sampleRate = sampleRate;
    // Without render properties, both stem formats keep their 0x00010002 defaults.
    if (comp.renderProperties)
    {
        controller.inputStem = uint32_t(comp.renderProperties->Value(kPropertyInputStemFormat));
        controller.outputStem = uint32_t(comp.renderProperties->Value(kPropertyOutputStemFormat));
    }
    // The transport node and the editor share this one transport object, so both read the same
    // values.
    transportNode.transport = &transport;
    // Without procedure 0, parameters stays null, Created is false and Initialize returns
    // kAAXErrorNullObject.
    if (AAX_ProcPtr proc = effect.Proc(0))
        parameters = reinterpret_cast<AAX_CreateEffectParametersProc>(proc)();
    automation.echoTo = parameters;
}

HostInstance::~HostInstance()
{
    // Uninitialize runs before Release even when Initialize was never called.
    if (parameters)
    {
        parameters->Uninitialize();
        parameters->Release();
    }
}

AAX_Result HostViewContainer::SetViewSize(const AAX_Point& size)
{
    sizes.push_back(size);
    return kAAXSuccess;
}

HostEditor::HostEditor(const HostEffect& effect, HostInstance& inst) : instance(inst)
{
    if (AAX_ProcPtr proc = effect.Proc(1))
        gui = reinterpret_cast<AAX_CreateEffectGUIProc>(proc)();
}

HostEditor::~HostEditor()
{
    if (!gui)
        return;
    // The container is taken away before the editor is uninitialised.
    if (open)
        Close();
    gui->Uninitialize();
    gui->Release();
}

AAX_Result HostEditor::Initialize()
{
    if (!gui)
        return kAAXErrorNullObject;
    return gui->Initialize(&instance.controller, instance.parameters, &instance.transport);
}

AAX_Result HostEditor::Open(void* window)
{
    if (!gui)
        return kAAXErrorNullObject;
    // A null window is passed on as it is, and open becomes true even if SetViewContainer fails.
    container.window = window;
    open = true;
    return gui->SetViewContainer(&container);
}

AAX_Result HostEditor::Close()
{
    if (!gui)
        return kAAXErrorNullObject;
    open = false;
    return gui->SetViewContainer(nullptr);
}

AAX_Point HostEditor::ViewSize()
{
    AAX_Point size{-1.0f, -1.0f};
    if (gui)
        gui->GetViewSize(&size);
    return size;
}

AAX_Result HostInstance::Initialize()
{
    if (!parameters)
        return kAAXErrorNullObject;
    // All results are combined with bitwise OR instead of stopping at the first failure, so every
    // in-range private field is reset.
    AAX_Result result = parameters->Initialize(&controller, &automation);
    for (const HostField& f : component.fields)
        if (f.kind == HostField::kPrivateData && f.field >= 0 && f.field < kFieldCount)
        {
            // The size is rounded up to whole 8-byte words (20 bytes gives 3 words, 24 bytes),
            // filled with a non-zero pattern so that bytes the reset leaves unwritten are not
            // zero.
            blocks_[size_t(f.field)].assign((size_t(f.size) + 7) / 8, 0xA5A5A5A5A5A5A5A5ull);
            result |= parameters->ResetFieldData(f.field, blocks_[size_t(f.field)].data(), uint32_t(f.size));
        }
    return result;
}

void HostInstance::Render(float** inputs, float** outputs, int32_t frames)
{
    // Zeroing the context leaves every undeclared field null.
    AAXRenderContext context = {};
    // The plug-in receives this local's address, which stays valid only for the render call.
    int32_t length = frames;
    for (const HostField& f : component.fields)
    {
        if (f.field < 0 || f.field >= kFieldCount)
            continue;
        void*& slot = context.fields[f.field];
        switch (f.kind)
        {
        case HostField::kAudioIn:
            slot = inputs;
            break;
        case HostField::kAudioOut:
            slot = outputs;
            break;
        case HostField::kBlockLength:
            slot = &length;
            break;
        case HostField::kPrivateData:
            // This is the block Initialize allocated; without Initialize the vector is empty.
            slot = blocks_[size_t(f.field)].data();
            break;
        case HostField::kMidiNode:
            // Transport-type nodes get the node wired to the transport; every other MIDI node
            // shares midiNode.
            slot = f.nodeType == kMidiNodeTransport ? static_cast<AAX_IMIDINode*>(&transportNode)
                                                    : static_cast<AAX_IMIDINode*>(&midiNode);
            break;
        case HostField::kMeters:
            // The meters are reset to zero on each render, so their values afterwards come from
            // this call only.
            meters.assign(size_t(f.size), 0.0f);
            slot = meters.data();
            break;
        }
    }
    // The render procedure takes a begin/end range of context pointers; this range holds one
    // context.
    AAXRenderContext* list[] = {&context};
    // The component must have declared a render procedure, since it is called without a check.
    component.renderProc(list, list + 1);
}

void HostInstance::RenderBare(int32_t frames)
{
    AAXRenderContext context = {};
    (void)frames;
    // Only the kFieldPrivate slot is filled, and frames is not passed to the plug-in.
    context.fields[kFieldPrivate] = blocks_[kFieldPrivate].data();
    AAXRenderContext* list[] = {&context};
    component.renderProc(list, list + 1);
}

AAX_Result HostInstance::SetChunk(const std::vector<unsigned char>& data, uint32_t chunkID)
{
    // The storage is in 8-byte words: header plus data rounded up, plus one spare word, which
    // keeps the record aligned and zero-padded.
    std::vector<uint64_t> storage((kChunkHeaderBytes + data.size() + 7) / 8 + 1, 0);
    auto* record = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
    // The size counts data bytes only, not the header.
    record->size = int32_t(data.size());
    record->chunkID = chunkID;
    if (!data.empty())
        std::memcpy(record->data, data.data(), data.size());
    return parameters->SetChunk(chunkID, record);
}

std::vector<unsigned char> HostInstance::GetChunk()
{
    uint32_t id = 0;
    int32_t size = 0;
    // Only the chunk at index 0 is read, and a negative size is rejected.
    if (parameters->GetChunkIDFromIndex(0, &id) != kAAXSuccess ||
        parameters->GetChunkSize(id, &size) != kAAXSuccess || size < 0)
        return {};
    std::vector<uint64_t> storage((kChunkHeaderBytes + size_t(size) + 7) / 8 + 1, 0);
    auto* record = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
    // A written size that differs from the announced one gives an empty result, the same as a
    // failure or an empty chunk.
    if (parameters->GetChunk(id, record) != kAAXSuccess || record->size != size)
        return {};
    return std::vector<unsigned char>(record->data, record->data + size);
}

// ---- Library ----

AAXLibrary::~AAXLibrary() = default;

std::unique_ptr<AAXLibrary> AAXLibrary::Open(const std::string& path, std::string& error)
{
    // The private constructor leaves hostUnknown_ without a collection, so Startup, Shutdown and
    // CanUnloadNow present a host that answers no interface.
    std::unique_ptr<AAXLibrary> library(new AAXLibrary());
    library->module_ = PluginModule::Open(path, error);
    if (!library->module_)
        return nullptr;
    struct Export
    {
        const char* name;
        void* found;
    } exports[] = {
        {kExportRegisterPlugin, nullptr},  {kExportRegisterComponent, nullptr},
        {kExportGetClassFactory, nullptr}, {kExportCanUnloadNow, nullptr},
        {kExportStartup, nullptr},         {kExportShutdown, nullptr},
        {kExportGetSDKVersion, nullptr},
    };
    // All seven exports must be present; the first missing one is named, and the module is
    // unloaded when library goes out of scope.
    for (Export& e : exports)
    {
        e.found = library->module_->Export(e.name);
        if (!e.found)
        {
            error = path + " does not export " + e.name;
            return nullptr;
        }
    }
    // The order of the exports array sets these indices, so the two lists must change together.
    library->registerPlugin = reinterpret_cast<ACFRegisterPluginProc>(exports[0].found);
    library->registerComponent = reinterpret_cast<ACFRegisterComponentProc>(exports[1].found);
    library->getClassFactory = reinterpret_cast<ACFGetClassFactoryProc>(exports[2].found);
    library->canUnloadNow = reinterpret_cast<ACFCanUnloadNowProc>(exports[3].found);
    library->startup = reinterpret_cast<ACFStartupProc>(exports[4].found);
    library->shutdown = reinterpret_cast<ACFShutdownProc>(exports[5].found);
    library->getSDKVersion = reinterpret_cast<ACFGetSDKVersionProc>(exports[6].found);
    return library;
}

AAX_Result AAXLibrary::Register(HostCollection& collection, IACFUnknown** definition)
{
    // This host unknown, which answers with the collection, exists only for the duration of this
    // call.
    HostUnknown host(&collection);
    return registerPlugin(&host, definition);
}
