#pragma once
// The AAX host side of this project's programs (the host tool, the test host, the tests):
// the host side of formats/aax/host/AAXHostInterface.h. Its collection
// and descriptors record the description a library gives; its instances create the effect
// through the registered factory, answer as controller, automation delegate and transport,
// and fill render contexts by the fields a component declared. AAXLibrary loads a library
// and calls it through its exports only.
//
// Single-threaded: a test drives everything from one thread.

#include "formats/aax/host/AAXHostInterface.h"
#include "tools/PluginModule.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Fails one chosen call of a description: the n-th call (counting from 0) answers code.
struct FailurePlan
{
    int failAt = -1;
    AAX_Result code = 0x40;
    int calls = 0;
    AAX_Result Next() { return calls++ == failAt ? code : kAAXSuccess; }
};

class HostPropertyMap : public AAX_IPropertyMap
{
public:
    explicit HostPropertyMap(FailurePlan* plan) : plan_(plan) {}
    AAX_Result AddProperty(int32_t property, int32_t value) override;
    // Properties in the order they were added.
    std::vector<std::pair<int32_t, int32_t>> properties;
    bool Has(int32_t property) const;
    int32_t Value(int32_t property) const; // 0 when absent

private:
    FailurePlan* plan_;
};

struct HostField
{
    enum Kind
    {
        kAudioIn,
        kAudioOut,
        kBlockLength,
        kPrivateData,
        kMidiNode,
        kMeters,
    };
    int32_t field;
    Kind kind;
    int32_t size;     // private data bytes
    int32_t nodeType; // MIDI nodes
    std::string name; // MIDI nodes
    uint32_t mask;    // MIDI nodes
};

struct HostExtraEntry
{
    int32_t kind;
    uint32_t first;
    uint32_t second;
};

class HostComponent : public AAX_IComponentDescriptor
{
public:
    explicit HostComponent(FailurePlan* plan) : plan_(plan) {}
    AAX_Result AddAudioIn(int32_t field) override;
    AAX_Result AddAudioOut(int32_t field) override;
    AAX_Result AddAudioBufferLength(int32_t field) override;
    AAX_Result AddPrivateData(int32_t field, int32_t size) override;
    AAX_Result AddMIDINode(int32_t field, int32_t nodeType, const char* name, uint32_t channelMask) override;
    AAX_Result AddMeters(int32_t field, const uint32_t* meterIDs, uint32_t count) override;
    AAX_Result AddExtraEntry(int32_t kind, uint32_t first, uint32_t second) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProcNative(AAX_RenderProc proc, AAX_IPropertyMap* properties) override;

    const HostField* Field(int32_t field) const;
    std::vector<HostField> fields;
    std::vector<HostExtraEntry> extras;
    AAX_RenderProc renderProc = nullptr;
    const HostPropertyMap* renderProperties = nullptr;

private:
    FailurePlan* plan_;
    std::vector<std::unique_ptr<HostPropertyMap>> maps_;
};

class HostEffect : public AAX_IEffectDescriptor
{
public:
    explicit HostEffect(FailurePlan* plan) : plan_(plan) {}
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddCategory(uint32_t categoryBits) override;
    AAX_Result AddProcPtr(AAX_ProcPtr proc, int32_t procID) override;

    // The procedure registered last under procID, or none.
    AAX_ProcPtr Proc(int32_t procID) const;
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<std::pair<int32_t, AAX_ProcPtr>> procs;
    std::vector<const HostComponent*> components; // added, in order

private:
    FailurePlan* plan_;
    std::vector<std::unique_ptr<HostComponent>> owned_;
};

// The object handed back as the plug-in definition.
class HostPluginDefinition : public IACFUnknown
{
public:
    AAX_Result QueryInterface(const AAX_GUID& iid, void** out) override;
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }
    bool answer = true;
    uint32_t references = 0;
};

class HostCollection : public AAX_ICollection
{
public:
    AAX_Result QueryInterface(const AAX_GUID& iid, void** out) override;
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }
    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(uint32_t version) override;
    IACFUnknown* PluginDefinition() override { return &definition; }

    // The effect descriptor handed out first, or none.
    const HostEffect* Effect() const { return descriptors_.empty() ? nullptr : descriptors_.front().get(); }
    bool giveDescriptor = true;
    FailurePlan plan;
    std::vector<std::pair<std::string, const HostEffect*>> effects; // AddEffect calls
    std::vector<std::string> makerNames;
    std::vector<std::string> packageNames;
    std::vector<uint32_t> versions;
    HostPluginDefinition definition;
    uint32_t references = 0;

private:
    std::vector<std::unique_ptr<HostEffect>> descriptors_;
};

// The host unknown: answers kIIDCollection with its collection (or nothing).
class HostUnknown : public IACFUnknown
{
public:
    explicit HostUnknown(HostCollection* collection) : collection_(collection) {}
    AAX_Result QueryInterface(const AAX_GUID& iid, void** out) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

private:
    HostCollection* collection_;
};

// Writes the description as a host would list it: names, category, components with
// stem formats, IDs, fields and properties, factories, maker names, version.
void PrintDescription(const HostCollection& collection, std::ostream& out);

// ---- Instances ----

class HostController : public AAX_IController
{
public:
    AAX_Result GetSampleRate(float* rate) override;
    AAX_Result GetInputStemFormat(uint32_t* format) override;
    AAX_Result GetOutputStemFormat(uint32_t* format) override;
    AAX_Result SetSignalLatency(int32_t frames) override;
    float sampleRate = 44100.0f;
    uint32_t inputStem = 0x00010002;
    uint32_t outputStem = 0x00010002;
    std::vector<int32_t> latencies;
};

struct AutomationCall
{
    char kind; // 'T'ouch, 'S'et, 'R'elease
    std::string id;
    double value;
};

class HostAutomation : public AAX_IAutomationDelegate
{
public:
    AAX_Result TouchParameter(const char* id) override;
    AAX_Result PostSetValueRequest(const char* id, double normalized) override;
    AAX_Result ReleaseParameter(const char* id) override;
    std::vector<AutomationCall> calls;
    // When set, a set request is answered at once with the value update, as a host does.
    AAX_IEffectParameters* echoTo = nullptr;
    // When set, sees each call as it arrives, on the plug-in's calling thread (calls are
    // then not recorded in calls, which only a single-threaded test may read).
    std::function<void(const AutomationCall& call)> observer;

private:
    // To the observer, else into calls.
    void Record(const AutomationCall& call);
};

class HostTransport : public AAX_ITransport
{
public:
    AAX_Result GetCurrentTempo(double* bpm) override;
    AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) override;
    AAX_Result IsTransportPlaying(bool* playing) override;
    AAX_Result GetCurrentTickPosition(int64_t* ticks) override;
    AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* startTicks, int64_t* endTicks) override;
    AAX_Result GetCurrentNativeSampleLocation(int64_t* samples) override;
    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    int64_t ticks = 0;
    bool looping = false;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    int64_t sampleLocation = 0;
};

class HostNode : public AAX_IMIDINode
{
public:
    AAX_CMidiStream* GetNodeBuffer() override { return &stream; }
    AAX_ITransport* GetTransport() override { return transport; }
    AAX_CMidiStream stream = {0, nullptr};
    AAX_ITransport* transport = nullptr;
};

// One instance of a described component, created through its factory.
class HostInstance
{
public:
    // Creates the effect with procedure 0 of effect; stem formats from the component's
    // properties 51 and 52.
    HostInstance(const HostEffect& effect, const HostComponent& component, float sampleRate = 44100.0f);
    ~HostInstance();
    HostInstance(const HostInstance&) = delete;
    HostInstance& operator=(const HostInstance&) = delete;

    bool Created() const { return parameters != nullptr; }
    // Initialize with the controller and automation delegate, then ResetFieldData of
    // every private field.
    AAX_Result Initialize();
    // One render call with the given buffers and block length (frames as the host
    // announces it; the buffers must hold what the test wants read or written).
    void Render(float** inputs, float** outputs, int32_t frames);
    // Renders with no context field filled but the private one (a host that declares
    // nothing else).
    void RenderBare(int32_t frames);

    AAX_Result SetChunk(const std::vector<unsigned char>& data, uint32_t chunkID = 0x4772766E);
    // The chunk's data bytes, empty on failure.
    std::vector<unsigned char> GetChunk();

    const HostComponent& component;
    AAX_IEffectParameters* parameters = nullptr;
    HostController controller;
    HostAutomation automation;
    HostTransport transport;
    HostNode transportNode;
    HostNode midiNode;
    std::vector<float> meters;

private:
    // Private-data blocks by field index (8-byte aligned).
    std::vector<std::vector<uint64_t>> blocks_;
};

// ---- Editor ----

// The host's view container: a native window (none by default) and the sizes asked of it.
class HostViewContainer : public AAX_IViewContainer
{
public:
    AAX_Result SetViewSize(const AAX_Point& size) override;
    void* GetNativeWindow() override { return window; }
    void* window = nullptr;
    std::vector<AAX_Point> sizes;
};

// The editor object of an instance, made with procedure 1 of the effect that made it.
class HostEditor
{
public:
    HostEditor(const HostEffect& effect, HostInstance& instance);
    // Removes the container if one is set, uninitialises and releases the editor object.
    ~HostEditor();
    HostEditor(const HostEditor&) = delete;
    HostEditor& operator=(const HostEditor&) = delete;

    bool Created() const { return gui != nullptr; }
    // Initialize with the instance's controller, effect-parameters object and transport.
    AAX_Result Initialize();
    // Hands over the container with window as its native window (none is allowed).
    AAX_Result Open(void* window);
    // Takes the container away.
    AAX_Result Close();
    // The size the editor answers; (-1, -1) where it wrote none.
    AAX_Point ViewSize();

    HostInstance& instance;
    AAX_IEffectGUI* gui = nullptr;
    HostViewContainer container;
    bool open = false;
};

// A library loaded through its exports.
class AAXLibrary
{
public:
    ~AAXLibrary();
    // Loads path and finds all seven exports; none with the reason in error.
    static std::unique_ptr<AAXLibrary> Open(const std::string& path, std::string& error);

    AAX_Result Startup() { return startup(&hostUnknown_); }
    AAX_Result Shutdown() { return shutdown(&hostUnknown_); }
    // Registers into collection; definition receives the plug-in definition.
    AAX_Result Register(HostCollection& collection, IACFUnknown** definition);
    AAX_Result CanUnloadNow() { return canUnloadNow(&hostUnknown_); }

    ACFRegisterPluginProc registerPlugin = nullptr;
    ACFRegisterComponentProc registerComponent = nullptr;
    ACFGetClassFactoryProc getClassFactory = nullptr;
    ACFCanUnloadNowProc canUnloadNow = nullptr;
    ACFStartupProc startup = nullptr;
    ACFShutdownProc shutdown = nullptr;
    ACFGetSDKVersionProc getSDKVersion = nullptr;

private:
    AAXLibrary() : hostUnknown_(nullptr) {}
    std::unique_ptr<PluginModule> module_;
    HostUnknown hostUnknown_;
};
