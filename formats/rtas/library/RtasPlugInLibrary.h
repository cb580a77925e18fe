#pragma once
// The RTAS plug-in library as its host sees it: the four exported entry routines, the
// table of routines the host fetches by selector, the records that cross the boundary
// and the status codes. This is the whole host-facing interface; a host includes nothing
// else of the library.
//
// Life of a library file in a host:
//   WinPlugInOpen(module)            the library records its module and calls NewPlugIn
//   NewPlugIn()                      the plug-in's group is created, initialised and asked
//                                    for its effect types; 0, or kRtasErrNoGroup
//   _PI_GetRoutineDescriptor(sel)    the routine for a selector (none for an unknown one)
//   ... processes are created per effect type and driven through the routines; a
//   process's view: rectangle, view for the host's view tree, window port given and
//   withdrawn; the host deletes its views after their processes ...
//   WinPlugInClose()                 the group is deleted; processes still alive must
//                                    have been deleted by the host before
//
// Threads: the host calls the group, create/delete and control routines on its
// user-interface thread and kRtasRender on its real-time thread; a process serialises
// its own work. No routine keeps a pointer the host passed beyond the call, except the
// notifier of kRtasSetControlNotifier and the window port of kRtasSetViewPort (kept until
// the host withdraws it).
//
// Every pointer, index, size and count the host hands over is checked where the library
// reads it: a missing process or record answers kRtasErrBadArgument (or nothing, for
// routines without a status), an index that names no control is ignored.

#include <cstdint>

#if defined(_WIN32)
#define RTAS_ENTRY_EXPORT
#else
#define RTAS_ENTRY_EXPORT __attribute__((visibility("default")))
#endif

// Status codes (int32). 0 is success.
inline constexpr int32_t kRtasNoErr = 0;
inline constexpr int32_t kRtasErrChunk = -7157;       // chunk ID, index or record refused
inline constexpr int32_t kRtasErrNoGroup = -7003;     // no plug-in group could be created
inline constexpr int32_t kRtasErrBadArgument = -7001; // missing process, record or index
inline constexpr int32_t kRtasErrView = -7004;        // the plug-in's view or window failed

// Library stem formats: the channel layout of an effect type's input or output.
enum RtasStem : int32_t
{
    kRtasStemNone = -1,
    kRtasStemMono = 0,
    kRtasStemStereo = 1,
    kRtasStemLCR = 2,
    kRtasStemQuad = 3,
    kRtasStem5 = 5,
    kRtasStem6 = 6,
    kRtasStem7 = 8,
    kRtasStem8 = 12,
};

// A process as the host holds it: opaque.
struct RtasProcessOpaque;
using RtasProcessRef = RtasProcessOpaque*;
// A view the library made for the host's view tree: opaque, the host's to delete.
struct RtasViewOpaque;
using RtasViewRef = RtasViewOpaque*;

// A view area in host coordinates (pixels): 16-bit top, left, bottom, right.
struct RtasRect
{
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

inline constexpr int kRtasMaxCapabilities = 8;
inline constexpr int kRtasNameListSize = 64; // "\n"-separated names, long to short, NUL-terminated

// What the group registered.
struct RtasGroupInfo
{
    char makerNames[kRtasNameListSize];
    int32_t makerId;
    char productNames[kRtasNameListSize];
    int32_t version;
    int32_t capabilityCount;
    int32_t capabilities[kRtasMaxCapabilities];
    int32_t typeCount;
    char viewClassName[32]; // the custom view class registered, "" for none
};

// One effect type of the group.
struct RtasTypeInfo
{
    int32_t typeId;
    int32_t productId;
    int32_t category; // category bits
    int32_t realTime; // 1: a real-time type; 0: an offline (AudioSuite) type
    char names[kRtasNameListSize];
    int32_t setting; // the type setting value
    int32_t inputStem;
    int32_t outputStem;
    int32_t stemExtra;
    int32_t capabilityCount;
    int32_t capabilities[kRtasMaxCapabilities];
};

// Control classes as kRtasControlDescribe reports them.
enum RtasControlKind : int32_t
{
    kRtasControlOnOff = 1,
    kRtasControlLinear = 2,
    kRtasControlDiscrete = 3,
    kRtasControlList = 4,
};

// One host control of a process. Control values are 32-bit: on/off 0 or 1; discrete the
// integer itself within [minValue, maxValue]; list the entry index; linear a position in
// [0, kRtasLinearMaxValue] spread evenly over the control's numeric range.
struct RtasControlInfo
{
    int32_t id;
    int32_t kind; // RtasControlKind
    char names[kRtasNameListSize];
    int32_t value;
    int32_t defaultValue;
    int32_t minValue;
    int32_t maxValue;
    int32_t automatable;    // 0 or 1
    int32_t isMasterBypass; // 0 or 1
    double minNumber;       // the numeric range shown to the user
    double maxNumber;
};
inline constexpr int32_t kRtasLinearMaxValue = 0x7FFFFFFF;

// A chunk record: a 56-byte header followed by the chunk's data. `size` counts the whole
// record. Before kRtasGetChunk the host sets `size` to the bytes it allocated for the
// record (kRtasChunkSize tells how many are needed); the library refuses a record that
// would not hold the chunk and writes the size it used.
struct RtasChunkRecord
{
    int32_t size;        // byte 0
    int32_t reserved[4]; // bytes 4 to 19
    int32_t chunkId;     // byte 20
    char name[32];       // bytes 24 to 55
};
static_assert(sizeof(RtasChunkRecord) == 56, "the chunk record header is 56 bytes");
inline constexpr int kRtasChunkHeaderSize = 56;
// Largest chunk data the library accepts from a host record.
inline constexpr int32_t kRtasMaxChunkData = 1 << 20;

// Notifications a process sends its host: a control's value was set by the plug-in
// (automation written), or the user touched or released a control.
enum RtasControlNote : int32_t
{
    kRtasNoteSetValue = 1,
    kRtasNoteTouch = 2,
    kRtasNoteRelease = 3,
};
using RtasControlNotifier = void (*)(void* context, int32_t note, int32_t controlIndex, int32_t value);

// Routine selectors for _PI_GetRoutineDescriptor, with each routine's signature.
enum RtasSelector : int32_t
{
    kRtasDescribeGroup = 1,       // RtasDescribeGroupProc
    kRtasDescribeType = 2,        // RtasDescribeTypeProc
    kRtasCreateProcess = 3,       // RtasCreateProcessProc
    kRtasDeleteProcess = 4,       // RtasDeleteProcessProc
    kRtasControlCount = 5,        // RtasControlCountProc
    kRtasControlDescribe = 6,     // RtasControlDescribeProc
    kRtasSetControlValue = 7,     // RtasSetControlValueProc
    kRtasGetControlValue = 8,     // RtasGetControlValueProc
    kRtasRender = 9,              // RtasRenderProc
    kRtasChunkCount = 10,         // RtasControlCountProc (the number of chunks)
    kRtasChunkId = 11,            // RtasChunkIdProc
    kRtasChunkSize = 12,          // RtasChunkSizeProc
    kRtasGetChunk = 13,           // RtasGetChunkProc
    kRtasSetChunk = 14,           // RtasSetChunkProc
    kRtasCompareChunk = 15,       // RtasCompareChunkProc
    kRtasSideChain = 16,          // RtasSideChainProc
    kRtasChangeCount = 17,        // RtasControlCountProc (the change counter)
    kRtasLatency = 18,            // RtasControlCountProc (latency in samples)
    kRtasIsAutomatable = 19,      // RtasIsAutomatableProc
    kRtasControlUnderMouse = 20,  // RtasControlUnderMouseProc
    kRtasSetControlNotifier = 21, // RtasSetControlNotifierProc
    kRtasViewRect = 22,           // RtasViewRectProc
    kRtasSetViewPort = 23,        // RtasSetViewPortProc
    kRtasCreateView = 24,         // RtasCreateViewProc
    kRtasDrawView = 25,           // RtasDrawViewProc
    kRtasDeleteView = 26,         // RtasDeleteViewProc
    kRtasSelectorCount = 27,
};

// Fills info; typeCount counts the types. kRtasErrNoGroup before NewPlugIn.
using RtasDescribeGroupProc = int32_t (*)(RtasGroupInfo* info);
// Type index from 0; kRtasErrBadArgument outside the list.
using RtasDescribeTypeProc = int32_t (*)(int32_t typeIndex, RtasTypeInfo* info);
// Creates a process of an effect type (its channels from the type's stems, the sample
// rate and process ID from the host) and builds its controls. None when it cannot.
using RtasCreateProcessProc = RtasProcessRef (*)(int32_t typeIndex);
using RtasDeleteProcessProc = void (*)(RtasProcessRef process);
// A count of the process (0 for none).
using RtasControlCountProc = int32_t (*)(RtasProcessRef process);
// Controls are numbered from 1.
using RtasControlDescribeProc = int32_t (*)(RtasProcessRef process, int32_t controlIndex,
                                            RtasControlInfo* info);
// The host (user or automation) sets a control: the value is limited to the control's
// range and the plug-in is told. Control 1 is the master bypass.
using RtasSetControlValueProc = int32_t (*)(RtasProcessRef process, int32_t controlIndex, int32_t value);
using RtasGetControlValueProc = int32_t (*)(RtasProcessRef process, int32_t controlIndex, int32_t* value);
// One block of 32-bit samples: one buffer per input channel of the type (plus the side
// chain, when connected, after them) and per output channel; frames at most what the host
// announced as its largest quantum. [real-time thread]
using RtasRenderProc = void (*)(RtasProcessRef process, float** inputs, float** outputs, int32_t frames);
// Chunk indices count from 1.
using RtasChunkIdProc = int32_t (*)(RtasProcessRef process, int32_t chunkIndex, int32_t* chunkId);
using RtasChunkSizeProc = int32_t (*)(RtasProcessRef process, int32_t chunkId, int32_t* size);
using RtasGetChunkProc = int32_t (*)(RtasProcessRef process, int32_t chunkId, RtasChunkRecord* record);
using RtasSetChunkProc = int32_t (*)(RtasProcessRef process, int32_t chunkId, const RtasChunkRecord* record);
using RtasCompareChunkProc = int32_t (*)(RtasProcessRef process, const RtasChunkRecord* record,
                                         int32_t* equal);
// connected 1 or 0.
using RtasSideChainProc = int32_t (*)(RtasProcessRef process, int32_t connected);
using RtasIsAutomatableProc = int32_t (*)(RtasProcessRef process, int32_t controlIndex, int16_t* automatable);
using RtasControlUnderMouseProc = int32_t (*)(RtasProcessRef process, int32_t* controlIndex);
// notifier may be none (no notifications).
using RtasSetControlNotifierProc = int32_t (*)(RtasProcessRef process, RtasControlNotifier notifier,
                                               void* context);

// The plug-in's view: the host asks for the editor's area (rect is left as it was when the
// process has no editor area to give), then for a view to put in its view tree, and gives
// the process a window port while the view is on screen (none withdraws it; on Windows
// the stand-in's ports are window handles). kRtasErrView when the plug-in's window could
// not be made.
using RtasViewRectProc = int32_t (*)(RtasProcessRef process, RtasRect* rect);
using RtasSetViewPortProc = int32_t (*)(RtasProcessRef process, void* port);
// None when the process has no view to give. The host deletes the view (kRtasDeleteView)
// after the process it came from.
using RtasCreateViewProc = RtasViewRef (*)(RtasProcessRef process);
// The host asks a view to draw its contents within area.
using RtasDrawViewProc = void (*)(RtasViewRef view, const RtasRect* area);
using RtasDeleteViewProc = void (*)(RtasViewRef view);

extern "C"
{
    // Creates, initialises and asks for its types the library's one group.
    RTAS_ENTRY_EXPORT int32_t NewPlugIn();
    // The routine for a selector, or none.
    RTAS_ENTRY_EXPORT void* _PI_GetRoutineDescriptor(int32_t selector);
    // The host opened the library file; module is its module handle (none: the one the
    // library recorded when it was loaded). Answers NewPlugIn's status.
    RTAS_ENTRY_EXPORT int32_t WinPlugInOpen(void* module);
    // The host is done with the library file: the group is deleted.
    RTAS_ENTRY_EXPORT void WinPlugInClose();
}
