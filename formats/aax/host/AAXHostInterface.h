#pragma once
// The binary interface between an AAX host and the Grovane-AAX library. Everything a host
// needs to load, describe, create, drive and unload the plug-in is declared here; nothing
// else of the library is visible to it.
//
// Loading. The library exports seven functions (kExport* below; on 32-bit Windows they
// carry the stdcall decoration, elsewhere they are plain C names):
//   ACFStartup(hostUnknown)                  keeps hostUnknown for later use; 0
//   ACFRegisterPlugin(hostUnknown, &def)     describes the effect (below); 0 or an error
//   ACFRegisterComponent(hostUnknown, i, &c) *c = none; 0
//   ACFGetClassFactory(hostUnknown, c, i, &f) *f = none; -20009
//   ACFCanUnloadNow(hostUnknown)             number of library objects still alive
//   ACFShutdown(hostUnknown)                 forgets hostUnknown; 0
//   ACFGetSDKVersion(&version)               writes 0x000002000061125C; 0
// Every export answers kACFErrorUnexpected when an exception escapes it.
//
// Description. ACFRegisterPlugin asks hostUnknown (QueryInterface) for kIIDCollection and
// describes the effect into that AAX_ICollection: names, category, one component per
// channel configuration with its context fields, property map and render procedure, and
// the factories (procedure ID 0: AAX_CreateEffectParametersProc, 1: the editor's). It
// then asks the collection's PluginDefinition() for kIIDPluginDefinition and returns that
// interface through its out argument. The collection reference is released before the
// export returns; descriptor, component and property-map objects belong to the host and
// need to live only until then.
//
// Instances. The host calls the effect-parameters factory (one new object, reference
// count 1), Initialize with its controller and automation delegate, then, on any
// threads: parameter updates, chunk calls and, on its audio thread, the render procedure.
// Uninitialize and Release end the instance. Parameter and chunk calls and the render
// call are serialised by the instance's own lock; the host need not serialise them.
//
// Rendering. Before each render call the host fills one AAXRenderContext per instance:
// fields[i] for every field index the component declared. Private-data fields point to a
// block of the declared size that the host allocated once and passed to
// AAX_IEffectParameters::ResetFieldData. The render procedure takes an array of context
// pointers and its end.
//
// Editor. Procedure 1 makes the editor object (AAX_IEffectGUI, one reference). On its
// main (user-interface) thread the host calls: Initialize with the instance's controller,
// its effect-parameters object and a transport; SetViewContainer with a container whose
// native window the plug-in opens its view in; GetViewSize at any time after that;
// SetViewContainer(none) to close the view (a container can be set and removed again any
// number of times); Uninitialize and Release. The editor object keeps a reference to the
// effect-parameters object from Initialize to Uninitialize, so an instance outlives its
// open editor; a host may therefore release the two in either order. Uninitialize, and
// the last Release, close a view that is still open.
//
// Units: sample rate in Hz; block lengths in frames; normalized parameter values 0..1;
// transport positions in ticks (kTicksPerQuarterNote per quarter note) or samples; view
// sizes and points in pixels.

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define ACF_CALL __stdcall
#else
#define ACF_CALL
#endif

using AAX_Result = int32_t;

// Result codes.
inline constexpr AAX_Result kAAXSuccess = 0;
inline constexpr AAX_Result kAAXErrorInvalidParameterID = -20001;
inline constexpr AAX_Result kAAXErrorInvalidValue = -20002; // NaN or unusable argument value
inline constexpr AAX_Result kAAXErrorNullObject = -20004;
inline constexpr AAX_Result kAAXErrorInvalidChunkIndex = -20006;
inline constexpr AAX_Result kAAXErrorInvalidChunkID = -20007;
inline constexpr AAX_Result kAAXErrorIncorrectChunkSize = -20008;
inline constexpr AAX_Result kAAXErrorUnimplemented = -20009;
inline constexpr AAX_Result kACFErrorUnexpected = static_cast<AAX_Result>(0x8000FFFFu);

// Transport tick positions count this many ticks per quarter note.
inline constexpr int64_t kTicksPerQuarterNote = 960000;

// Four-character codes are read big-endian: 'Grvn' == 0x4772766E.
constexpr uint32_t FourCC(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

struct AAX_GUID
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

constexpr bool operator==(const AAX_GUID& a, const AAX_GUID& b)
{
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i])
            return false;
    return true;
}

// The plug-in definition interface the registration hands back.
inline constexpr AAX_GUID kIIDPluginDefinition = {
    0x00EEF015, 0x7FD0, 0x11D6, {0x84, 0x85, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};
// The host's description collection, asked of the host unknown.
inline constexpr AAX_GUID kIIDCollection = {
    0x47527601, 0x0001, 0x4E41, {0x8A, 0x58, 0x54, 0x73, 0x79, 0x61, 0x00, 0x01}};
// An effect-parameters object.
inline constexpr AAX_GUID kIIDEffectParameters = {
    0x47527601, 0x0002, 0x4E41, {0x8A, 0x58, 0x54, 0x73, 0x79, 0x61, 0x00, 0x02}};
// An editor object.
inline constexpr AAX_GUID kIIDEffectGUI = {
    0x47527601, 0x0003, 0x4E41, {0x8A, 0x58, 0x54, 0x73, 0x79, 0x61, 0x00, 0x03}};
inline constexpr AAX_GUID kIIDUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Reference-counted object. QueryInterface answers 0 and an added reference for an
// interface the object has, else kAAXErrorNullObject and *out = none.
class IACFUnknown
{
public:
    virtual AAX_Result QueryInterface(const AAX_GUID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IACFUnknown() = default;
};

// ---- The description (host side; called during ACFRegisterPlugin only) ----

// Context field indices of the render context.
enum AAXField : int32_t
{
    kFieldAudioIn = 0,     // float** : one buffer per connected input channel
    kFieldAudioOut = 1,    // float** : one buffer per connected output channel
    kFieldBlockLength = 2, // int32_t* : frames in this block
    kFieldInputMidi = 4,   // AAX_IMIDINode* or private data
    kFieldGlobalMidi = 5,  // AAX_IMIDINode* or private data
    kFieldTransport = 6,   // AAX_IMIDINode* (transport node) or private data
    kFieldPrivate = 7,     // private data: the effect-parameters object's address
    kFieldMeters = 8,      // float* meter outputs or private data
    kFieldCount = 9,
};

// MIDI node types.
enum AAXMidiNodeType : int32_t
{
    kMidiNodeLocalInput = 0,
    kMidiNodeGlobal = 2,
    kMidiNodeTransport = 3,
};

// Property numbers used in component property maps.
enum AAXProperty : int32_t
{
    kPropertyMakerID = 11,
    kPropertyProductID = 12,
    kPropertyPlugInIDNative = 13,
    kPropertyPlugInIDAudioSuite = 14,
    kPropertyInputStemFormat = 51,
    kPropertyOutputStemFormat = 52,
    kPropertyLatency = 56,
    kPropertyCanBypass = 60,
    kPropertyHybridOutput = 151,
};

// The identifier of an effect's master bypass parameter, which the host keeps itself (its
// bypass of the plug-in), apart from the plug-in's state chunk.
inline constexpr const char* kMasterBypassID = "MasterBypassID";

struct AAXRenderContext
{
    void* fields[kFieldCount];
};

// The component's render procedure: one call per block for contexts [begin, end).
// [host audio thread]
using AAX_RenderProc = void (*)(AAXRenderContext* const* begin, const void* end);
// Untyped procedure pointer for AddProcPtr; procedure ID 0 is an
// AAX_CreateEffectParametersProc, 1 an AAX_CreateEffectGUIProc.
using AAX_ProcPtr = void (*)();

class AAX_IPropertyMap
{
public:
    virtual AAX_Result AddProperty(int32_t property, int32_t value) = 0;

protected:
    ~AAX_IPropertyMap() = default;
};

class AAX_IComponentDescriptor
{
public:
    virtual AAX_Result AddAudioIn(int32_t field) = 0;
    virtual AAX_Result AddAudioOut(int32_t field) = 0;
    virtual AAX_Result AddAudioBufferLength(int32_t field) = 0;
    // A block of size bytes that the host allocates and hands to ResetFieldData.
    virtual AAX_Result AddPrivateData(int32_t field, int32_t size) = 0;
    virtual AAX_Result AddMIDINode(int32_t field, int32_t nodeType, const char* name,
                                   uint32_t channelMask) = 0;
    virtual AAX_Result AddMeters(int32_t field, const uint32_t* meterIDs, uint32_t count) = 0;
    // An extra entry of the component: a kind (0) and two values.
    virtual AAX_Result AddExtraEntry(int32_t kind, uint32_t first, uint32_t second) = 0;
    // A new empty property map owned by this descriptor.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProcNative(AAX_RenderProc proc, AAX_IPropertyMap* properties) = 0;

protected:
    ~AAX_IComponentDescriptor() = default;
};

class AAX_IEffectDescriptor
{
public:
    // A new component descriptor owned by this descriptor, or none.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(uint32_t categoryBits) = 0;
    virtual AAX_Result AddProcPtr(AAX_ProcPtr proc, int32_t procID) = 0;

protected:
    ~AAX_IEffectDescriptor() = default;
};

class AAX_ICollection : public IACFUnknown
{
public:
    // A new effect descriptor owned by the collection, or none.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
    // The object asked for kIIDPluginDefinition at the end of registration (borrowed).
    virtual IACFUnknown* PluginDefinition() = 0;

protected:
    ~AAX_ICollection() = default;
};

// ---- Host services an instance uses (host side; borrowed, valid until Uninitialize) ----

class AAX_IController
{
public:
    virtual AAX_Result GetSampleRate(float* rate) = 0;
    virtual AAX_Result GetInputStemFormat(uint32_t* format) = 0;
    virtual AAX_Result GetOutputStemFormat(uint32_t* format) = 0;
    virtual AAX_Result SetSignalLatency(int32_t frames) = 0;

protected:
    ~AAX_IController() = default;
};

// Parameter edits the plug-in asks of the host. A set request changes nothing in the
// plug-in by itself: the host answers it with UpdateParameterNormalizedValue.
class AAX_IAutomationDelegate
{
public:
    virtual AAX_Result TouchParameter(const char* id) = 0;
    virtual AAX_Result PostSetValueRequest(const char* id, double normalized) = 0;
    virtual AAX_Result ReleaseParameter(const char* id) = 0;

protected:
    ~AAX_IAutomationDelegate() = default;
};

// The host's transport, valid for the render call that carries it.
class AAX_ITransport
{
public:
    virtual AAX_Result GetCurrentTempo(double* bpm) = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) = 0;
    virtual AAX_Result GetCurrentTickPosition(int64_t* ticks) = 0;
    virtual AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* startTicks, int64_t* endTicks) = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* samples) = 0;

protected:
    ~AAX_ITransport() = default;
};

#pragma pack(push, 1)
// One MIDI message of a node's buffer (14 bytes).
struct AAX_CMidiPacket
{
    uint32_t timestamp; // frames from the start of the block
    uint32_t length;    // bytes used in data
    uint8_t data[4];    // status, data 1, data 2
    uint8_t isImmediate;
    uint8_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(AAX_CMidiPacket) == 14, "MIDI packets are 14 bytes");

struct AAX_CMidiStream
{
    uint32_t bufferSize; // packets
    AAX_CMidiPacket* buffer;
};

// A MIDI or transport node of the render context.
class AAX_IMIDINode
{
public:
    // This block's packets, or none.
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    // The transport (transport nodes), or none.
    virtual AAX_ITransport* GetTransport() = 0;

protected:
    ~AAX_IMIDINode() = default;
};

struct AAX_Point
{
    float vert;
    float horz;
};

// The host's container of the editor view. [host main thread; borrowed by the editor
// object from SetViewContainer until the host passes another container or none, or
// Uninitialize]
class AAX_IViewContainer
{
public:
    // The plug-in asks for a new size of its view (vert = height, horz = width).
    virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
    // The window the view opens in: an HWND on Windows, an X11 window id elsewhere; none
    // when the container has no window (then no view is opened).
    virtual void* GetNativeWindow() = 0;

protected:
    ~AAX_IViewContainer() = default;
};

// ---- The plug-in's objects (plug-in side) ----

// A state chunk exchanged with the host: header, then size data bytes. The host allocates
// kChunkHeaderBytes + size bytes for GetChunk, with size taken from GetChunkSize.
struct AAX_SPlugInChunk
{
    int32_t size;          // data bytes
    int32_t version;       // not used by this plug-in
    uint32_t makerID;      // not used
    uint32_t productID;    // not used
    uint32_t plugInID;     // not used
    uint32_t chunkID;      // which chunk: the plug-in's unique ID
    uint32_t flags;        // not used
    char name[28];         // not used
    unsigned char data[1]; // size bytes, the first here
};
inline constexpr int32_t kChunkHeaderBytes = 56;
static_assert(__builtin_offsetof(AAX_SPlugInChunk, chunkID) == 20, "chunk ID at byte 20");
static_assert(__builtin_offsetof(AAX_SPlugInChunk, data) == kChunkHeaderBytes, "data at byte 56");

// The effect-parameters object of one instance. [any thread unless noted]
class AAX_IEffectParameters : public IACFUnknown
{
public:
    // Borrows the host's controller and automation delegate (either may be none) until
    // Uninitialize, and sets the effect up: parameters, sample rate.
    virtual AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) = 0;
    virtual AAX_Result Uninitialize() = 0;
    // Fills a private-data block of the render context before first use.
    virtual AAX_Result ResetFieldData(int32_t field, void* data, uint32_t size) = 0;

    virtual AAX_Result GetNumberOfParameters(int32_t* count) = 0;
    // Identifier / name / display text of a parameter into out (size bytes, always
    // terminated).
    virtual AAX_Result GetParameterIDFromIndex(int32_t index, char* out, int32_t size) = 0;
    virtual AAX_Result GetParameterName(const char* id, char* out, int32_t size) = 0;
    virtual AAX_Result GetParameterValueString(const char* id, char* out, int32_t size) = 0;
    virtual AAX_Result GetParameterNormalizedValue(const char* id, double* value) = 0;
    virtual AAX_Result GetParameterNumberOfSteps(const char* id, int32_t* steps) = 0;
    // A new normalized value from the host (automation, or the echo of a set request).
    virtual AAX_Result UpdateParameterNormalizedValue(const char* id, double value, int32_t source) = 0;
    // A count that grows with every change of the plug-in's state.
    virtual AAX_Result GetNumberOfChanges(int32_t* count) = 0;

    virtual AAX_Result GetNumberOfChunks(int32_t* count) = 0;
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, uint32_t* chunkID) = 0;
    virtual AAX_Result GetChunkSize(uint32_t chunkID, int32_t* size) = 0;
    virtual AAX_Result GetChunk(uint32_t chunkID, AAX_SPlugInChunk* chunk) = 0;
    virtual AAX_Result SetChunk(uint32_t chunkID, const AAX_SPlugInChunk* chunk) = 0;
    // *isEqual = 1 when chunk holds the current state.
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, uint8_t* isEqual) = 0;

protected:
    ~AAX_IEffectParameters() = default;
};

// An area of the view in pixels.
struct AAX_Rect
{
    float top;
    float left;
    float width;
    float height;
};

// The editor object of one instance. [host main thread]
class AAX_IEffectGUI : public IACFUnknown
{
public:
    // Borrows controller and transport (either may be none) until Uninitialize, asks
    // effectParameters for kIIDEffectParameters and keeps that reference until
    // Uninitialize, then makes the view's contents. kAAXErrorNullObject when
    // effectParameters gives no effect-parameters interface (the editor then shows
    // nothing). A second Initialize first undoes the first.
    virtual AAX_Result Initialize(AAX_IController* controller, IACFUnknown* effectParameters,
                                  AAX_ITransport* transport) = 0;
    // Closes an open view, drops the effect-parameters reference, forgets the rest.
    virtual AAX_Result Uninitialize() = 0;
    // A container: opens the view in its native window (again, when one was already set)
    // and then has every parameter reported to the view. None: closes the view.
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
    // The view's size (vert = height, horz = width); without a view size is not written.
    virtual AAX_Result GetViewSize(AAX_Point* size) = 0;
    // Host-driven drawing, timer and parameter notifications; a view that draws in its
    // own window ignores them.
    virtual AAX_Result Draw(const AAX_Rect* area) = 0;
    virtual AAX_Result TimerWakeup() = 0;
    virtual AAX_Result ParameterUpdated(const char* id) = 0;
    // Mouse events the host forwards (view pixels; modifiers: bit 0 shift, 1 control,
    // 2 alt). kAAXErrorUnimplemented: the view's own window takes the mouse.
    virtual AAX_Result MouseDown(const AAX_Point& at, uint32_t modifiers) = 0;
    virtual AAX_Result MouseDrag(const AAX_Point& at, uint32_t modifiers) = 0;
    virtual AAX_Result MouseUp(const AAX_Point& at, uint32_t modifiers) = 0;

protected:
    ~AAX_IEffectGUI() = default;
};

// Factories registered under procedure IDs 0 and 1: a new object with one reference, or
// none when it cannot be made.
using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();

// The exports' types and names.
using ACFRegisterPluginProc = AAX_Result(ACF_CALL*)(IACFUnknown* hostUnknown, IACFUnknown** pluginDefinition);
using ACFRegisterComponentProc = AAX_Result(ACF_CALL*)(IACFUnknown* hostUnknown, uint32_t index,
                                                       IACFUnknown** component);
using ACFGetClassFactoryProc = AAX_Result(ACF_CALL*)(IACFUnknown* hostUnknown, const AAX_GUID* classID,
                                                     const AAX_GUID* interfaceID, void** factory);
using ACFCanUnloadNowProc = AAX_Result(ACF_CALL*)(IACFUnknown* hostUnknown);
using ACFStartupProc = AAX_Result(ACF_CALL*)(IACFUnknown* hostUnknown);
using ACFShutdownProc = AAX_Result(ACF_CALL*)(IACFUnknown* hostUnknown);
using ACFGetSDKVersionProc = AAX_Result(ACF_CALL*)(uint64_t* version);

#if defined(_WIN32) && !defined(_WIN64)
inline constexpr const char* kExportRegisterPlugin = "_ACFRegisterPlugin@8";
inline constexpr const char* kExportRegisterComponent = "_ACFRegisterComponent@12";
inline constexpr const char* kExportGetClassFactory = "_ACFGetClassFactory@16";
inline constexpr const char* kExportCanUnloadNow = "_ACFCanUnloadNow@4";
inline constexpr const char* kExportStartup = "_ACFStartup@4";
inline constexpr const char* kExportShutdown = "_ACFShutdown@4";
inline constexpr const char* kExportGetSDKVersion = "_ACFGetSDKVersion@4";
#else
inline constexpr const char* kExportRegisterPlugin = "ACFRegisterPlugin";
inline constexpr const char* kExportRegisterComponent = "ACFRegisterComponent";
inline constexpr const char* kExportGetClassFactory = "ACFGetClassFactory";
inline constexpr const char* kExportCanUnloadNow = "ACFCanUnloadNow";
inline constexpr const char* kExportStartup = "ACFStartup";
inline constexpr const char* kExportShutdown = "ACFShutdown";
inline constexpr const char* kExportGetSDKVersion = "ACFGetSDKVersion";
#endif
