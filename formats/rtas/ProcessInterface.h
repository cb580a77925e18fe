#pragma once
// ProcessInterface: what the plug-in (PluginRTAS) and the editor glue ask of the RTAS
// process that owns them. The operations keep a fixed slot order (the destructor is slot
// 0; slots 4 and 7 are reserved and never called).
//
// Control indices are the library's: 1 is the master bypass, parameter i is i + 2.
// Threads: the control operations run on whichever thread changes a parameter (the
// editor's or the host's), with the plug-in's instance lock held when the plug-in calls.

#include <cstdint>

class PluginRTAS;
class Graphics;

class ProcessInterface
{
public:
    virtual ~ProcessInterface() = default;

    // Slot 1: stores a control value and tells the host (automation). Answers 0, or a
    // negative status when the control does not exist.
    virtual int32_t PushControlValue(int32_t controlIndex, int32_t value) = 0;
    // Slot 2 and 3: the control's current and default value; 0, or a negative status
    // (out untouched) when the control does not exist.
    virtual int32_t FetchControlValue(int32_t controlIndex, int32_t* value) = 0;
    virtual int32_t FetchControlDefault(int32_t controlIndex, int32_t* value) = 0;
    virtual void ReservedSlot4() {}
    // Slots 5 and 6: the user starts / stops changing a control.
    virtual int32_t GestureBegin(int32_t controlIndex) = 0;
    virtual int32_t GestureEnd(int32_t controlIndex) = 0;
    virtual void ReservedSlot7() {}
    // Slot 8: the module handle of the library file.
    virtual void* ModuleInstance() = 0;
    // Slots 9 and 10: switch to the plug-in's resource context (answers the previous
    // one) and back.
    virtual int16_t EnterResources() = 0;
    virtual void LeaveResources(int16_t previous) = 0;
    // Slot 11: the plug-in object (owned by the process); slot 12: its editor, or none.
    virtual PluginRTAS* OwnedPlugIn() = 0;
    virtual Graphics* PlugInEditor() = 0;
    // Slot 13: counts a change of state for the host's compare feature.
    virtual void CountChange() = 0;
    // Slot 14: the host's largest real-time block, in samples (1 to 65536).
    virtual int32_t MaxQuantum() = 0;
    // Slots 15 to 18: transport. This process has no transport source: tempo and sample
    // position answer 0, the others leave their outputs as the caller set them.
    virtual double TransportTempo() = 0;
    virtual void TransportMeter(int* numerator, int* denominator) = 0;
    virtual int32_t TransportSamplePos() = 0;
    virtual void TransportSnapshot(double* samplePos, double* tempo, double* ppqPos, double* lastBarPos,
                                   int32_t* numerator, int32_t* denominator, double* cycleStart,
                                   double* cycleEnd, bool* playing, bool* cycling) = 0;
    // Slot 19: the host's version as a packed code (see PluginProcess::VersionCode).
    virtual int32_t HostVersionCode() = 0;
};
