#pragma once
// PluginRTAS: the core-facing half of the RTAS adapter and the base of the effect in the
// RTAS library. It answers the core's host-directed operations by calling its process
// (ProcessInterface); until the process has handed itself over (SetHostProcess), they do
// nothing and queries answer 0.
//
// Parameter i is host control i + 2. Host control changes reach parameters only through
// the process (PluginProcess::UpdateControlValueInAlgorithm); the editor's changes go
// through SetParameterFromGUI, which tells the host through HostSetParamValue.
//
// Locking: as PluginBase. HostSetParamValue runs with the instance lock held.

#include "core/PluginBase.h"

#include <cstdint>

class ProcessInterface;
class PluginParam;

class PluginRTAS : public PluginBase
{
public:
    // instanceInfo is ignored. The other arguments up to isInstrument are PluginBase's
    // (format code RTAS); sidechainChannels is the number of side-chain inputs (0 here).
    // Creates the bypass delay, connects every slot and sizes blocks to 1024 frames.
    // [creating thread, under ProcessLock]
    PluginRTAS(void* instanceInfo, int paramCount, const char* channels, int presetCount,
               const char* effectName, const char* productName, const char* makerName, int32_t version,
               int32_t uniqueId, int32_t makerId, int latency, bool doesMidi, bool doesChunks,
               bool isInstrument, int sidechainChannels = 0);
    ~PluginRTAS() override;

    // The process hands itself over (borrowed; none forgets it). [set-up]
    void SetHostProcess(ProcessInterface* process) { hostProcess_ = process; }
    ProcessInterface* HostProcess() const { return hostProcess_; }
    bool SidechainConnected() const { return sidechainConnected_; }
    void SetSidechainConnected(bool connected) { sidechainConnected_ = connected; }
    int SidechainChannels() const { return sidechainChannels_; }

    // Host control value of a parameter's current plain value, and the plain value of a
    // control value: real parameters through the linear control's conversion over
    // [min, max]; the others truncated to an integer through the discrete control's.
    static int32_t ControlValueOfPlain(const PluginParam& param, double plain);
    static double PlainOfControlValue(const PluginParam& param, int32_t value);

    void HostBeginParamEdit(int paramIndex) override;
    // Sends the parameter's current plain value (normalized is not used).
    void HostSetParamValue(int paramIndex, double normalized) override;
    void HostEndParamEdit(int paramIndex) override;
    void HostProgramChanged() override;
    int HostSamplePosition() override;
    double HostTempo() override;
    void HostTimeSignature(int* numerator, int* denominator) override;
    void HostTransport(TransportInfo* info) override;
    // Names the host "ProTools" with its version on first asking.
    int HostKind() override;
    // Asks the process to resize the editor (width and height are not used).
    void ResizeEditor(int width, int height) override;
    bool SendMidiToHost(const MidiEvent* event) override;
    void MarkStateChanged() override;

private:
    // Whether the process has the control of parameter paramIndex.
    bool HasControl(int paramIndex) const;

    ProcessInterface* hostProcess_ = nullptr;
    int sidechainChannels_;
    bool sidechainConnected_ = false;
};
