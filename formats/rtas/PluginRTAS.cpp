/*
 * Adapts the core's host-directed calls onto the RTAS process held in hostProcess_, mapping
 * parameter i to control i + 2. Each control operation first checks through HasControl that a
 * process exists and answers the control, then converts values with ControlValueOfPlain or
 * PlainOfControlValue. Real parameters go through the linear control's scale; all other types are
 * truncated to integers and clamped by the discrete control. Transport and host queries answer 0
 * or leave their outputs as they were until SetHostProcess has run.
 */
#include "formats/rtas/PluginRTAS.h"

#include "core/PluginParam.h"
#include "formats/rtas/PluginProcess.h"
#include "formats/rtas/ProcessInterface.h"
#include "formats/rtas/library/EffectLibrary.h"

#include <climits>
#include <cmath>

namespace
{

// A plain value of a discrete parameter as an int: truncated, limited to the int range
// (a NaN counts as 0), so that no conversion is undefined.
int32_t TruncatedInt(double plain)
{
    if (std::isnan(plain))
        return 0;
    if (plain <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (plain >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    // Conversion truncates toward zero, so 3.9 gives 3 and -2.7 gives -2; 1e12 has already been
    // caught above as INT32_MAX.
    return static_cast<int32_t>(plain);
}

} // namespace

PluginRTAS::PluginRTAS(void*, int paramCount, const char* channels, int presetCount, const char* effectName,
                       const char* productName, const char* makerName, int32_t version, int32_t uniqueId,
                       int32_t makerId, int latency, bool doesMidi, bool doesChunks, bool isInstrument,
                       int sidechainChannels)
    : PluginBase(paramCount, channels, presetCount, effectName, productName, makerName, version, uniqueId,
                 makerId, latency, doesMidi, doesChunks, isInstrument, kFormatRTAS),
      sidechainChannels_(sidechainChannels)
{
    // The bypass delay is created only when there is at least one input, so an effect without
    // inputs gets none.
    if (InputCount() >= 1)
        CreateLatencyDelay(InputCount(), OutputCount(), latency);
    ConnectInputs(0, InputCount(), true);
    ConnectOutputs(0, OutputCount(), true);
    SetMaxBlockSize(1024);
}

PluginRTAS::~PluginRTAS() = default;

int32_t PluginRTAS::ControlValueOfPlain(const PluginParam& param, double plain)
{
    // Example: a real parameter over [0, 10] at 5.0 gives half of kRtasLinearMaxValue, rounded.
    if (param.Type() == PluginParam::kTypeDouble)
        return CPluginControl_Linear::NumberToValue(plain, param.Min(), param.Max());
    // Example: plain 3.7 over [0, 5] gives 3, and plain 9 gives 5.
    return CPluginControl_Discrete::NumberToValue(TruncatedInt(plain), TruncatedInt(param.Min()),
                                                  TruncatedInt(param.Max()));
}

double PluginRTAS::PlainOfControlValue(const PluginParam& param, int32_t value)
{
    if (param.Type() == PluginParam::kTypeDouble)
        return CPluginControl_Linear::ValueToNumber(value, param.Min(), param.Max());
    // The integer is clamped to the truncated range and widened back, so control value 7 over [0,
    // 5] reads as 5.0.
    return CPluginControl_Discrete::ValueToNumber(value, TruncatedInt(param.Min()),
                                                  TruncatedInt(param.Max()));
}

bool PluginRTAS::HasControl(int paramIndex) const
{
    int32_t value = 0;
    // Short-circuiting keeps the process from being called while it is null or the index is out of
    // range. The fetched value is thrown away; a 0 status only proves that control index + 2
    // exists.
    return hostProcess_ && paramIndex >= 0 && paramIndex < ParamCount() &&
           hostProcess_->FetchControlValue(paramIndex + 2, &value) == 0;
}

void PluginRTAS::HostBeginParamEdit(int paramIndex)
{
    if (HasControl(paramIndex))
        hostProcess_->GestureBegin(paramIndex + 2);
}

void PluginRTAS::HostSetParamValue(int paramIndex, double)
{
    if (!HasControl(paramIndex))
        return;
    // Callers normally hold the lock already (it is recursive); a program change from
    // another thread may not.
    PlugLockGuard lock(Mutex());
    const PluginParam* param = ParamAt(paramIndex);
    // HasControl has already bounded paramIndex, so ParamAt is not asked for an index outside the
    // parameter count.
    hostProcess_->PushControlValue(paramIndex + 2, ControlValueOfPlain(*param, param->Value()));
}

void PluginRTAS::HostEndParamEdit(int paramIndex)
{
    if (HasControl(paramIndex))
        hostProcess_->GestureEnd(paramIndex + 2);
}

void PluginRTAS::HostProgramChanged()
{
    // Each parameter gets a complete begin/set/end gesture, so the process stores and reports
    // every value of the new program.
    for (int i = 0; i < ParamCount(); ++i)
    {
        HostBeginParamEdit(i);
        HostSetParamValue(i, 0.0);
        HostEndParamEdit(i);
    }
}

int PluginRTAS::HostSamplePosition()
{
    return hostProcess_ ? hostProcess_->TransportSamplePos() : 0;
}

double PluginRTAS::HostTempo()
{
    return hostProcess_ ? hostProcess_->TransportTempo() : 0.0;
}

void PluginRTAS::HostTimeSignature(int* numerator, int* denominator)
{
    if (hostProcess_)
        hostProcess_->TransportMeter(numerator, denominator);
}

void PluginRTAS::HostTransport(TransportInfo* info)
{
    // A null info or a missing process leaves every field as the caller set it.
    if (hostProcess_ && info)
        hostProcess_->TransportSnapshot(&info->samplePos, &info->tempo, &info->ppqPos, &info->lastBarPos,
                                        &info->numerator, &info->denominator, &info->cycleStart,
                                        &info->cycleEnd, &info->playing, &info->cycling);
}

int PluginRTAS::HostKind()
{
    // The host is named only once hostKind_ is still -1 and a process exists; before that, -1 is
    // returned unchanged.
    if (hostKind_ == -1 && hostProcess_)
        SetHost("ProTools", hostProcess_->HostVersionCode());
    return hostKind_;
}

void PluginRTAS::ResizeEditor(int, int)
{
    // Only a PluginProcess can resize the editor; any other ProcessInterface makes this a no-op.
    if (auto* process = dynamic_cast<PluginProcess*>(hostProcess_))
        process->RequestEditorResize();
}

bool PluginRTAS::SendMidiToHost(const MidiEvent*)
{
    // There is no path to send MIDI to the host here, so every event is refused.
    return false;
}

void PluginRTAS::MarkStateChanged()
{
    // Lets the host's compare feature see that the state differs from the saved one.
    if (hostProcess_)
        hostProcess_->CountChange();
}
