/*
 * Implements the base effect-parameters object: each host query looks a parameter up in
 * parameterManager by index or identifier and answers from it, copying text into the host's
 * buffers through CopyOut. An unknown index or identifier is reported as
 * kAAXErrorInvalidParameterID before the output pointer is checked. UpdateParameterNormalizedValue
 * is the only place that increments changeCounter, which GetNumberOfChanges reports. The edit
 * requests at the end pass straight to the automation delegate stored by Initialize.
 */
#include "formats/aax/library/AAX_CEffectParameters.h"

#include "core/TextBuffer.h"

#include <cstring>

namespace
{
// A null buffer or a size below 1 returns kAAXErrorNullObject with nothing written.
AAX_Result CopyOut(char* out, int32_t size, const char* text)
{
    if (!out || size < 1)
        return kAAXErrorNullObject;
    CopyText(out, size, text);
    return kAAXSuccess;
}
} // namespace

AAX_CEffectParameters::~AAX_CEffectParameters() = default;

AAX_Result AAX_CEffectParameters::QueryInterface(const AAX_GUID& iid, void** out)
{
    if (!out)
        return kAAXErrorNullObject;
    if (iid == kIIDUnknown || iid == kIIDEffectParameters)
    {
        *out = static_cast<AAX_IEffectParameters*>(this);
        AddRef();
        return kAAXSuccess;
    }
    *out = nullptr;
    return kAAXErrorNullObject;
}

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation)
{
    controller_ = controller;
    automation_ = automation;
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
    controller_ = nullptr;
    automation_ = nullptr;
    return kAAXSuccess;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(int32_t field, void* data, uint32_t size)
{
    (void)field;
    if (!data)
        return kAAXErrorNullObject;
    std::memset(data, 0, size);
    return kAAXSuccess;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* count)
{
    if (!count)
        return kAAXErrorNullObject;
    *count = parameterManager.NumParameters();
    return kAAXSuccess;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, char* out, int32_t size)
{
    // For example, an unresolved index with a null buffer reports the index error, not the null
    // buffer.
    const AAX_IParameter* p = parameterManager.GetParameter(index);
    if (!p)
        return kAAXErrorInvalidParameterID;
    return CopyOut(out, size, p->Identifier());
}

AAX_Result AAX_CEffectParameters::GetParameterName(const char* id, char* out, int32_t size)
{
    const AAX_IParameter* p = parameterManager.GetParameterByID(id);
    if (!p)
        return kAAXErrorInvalidParameterID;
    return CopyOut(out, size, p->Name());
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(const char* id, char* out, int32_t size)
{
    const AAX_IParameter* p = parameterManager.GetParameterByID(id);
    if (!p)
        return kAAXErrorInvalidParameterID;
    // The value text is built in a std::string, then copied, so it reaches the host only through
    // CopyOut's size check.
    std::string text;
    p->ValueString(&text);
    return CopyOut(out, size, text.c_str());
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(const char* id, double* value)
{
    const AAX_IParameter* p = parameterManager.GetParameterByID(id);
    if (!p)
        return kAAXErrorInvalidParameterID;
    if (!value)
        return kAAXErrorNullObject;
    *value = p->NormalizedValue();
    return kAAXSuccess;
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(const char* id, int32_t* steps)
{
    const AAX_IParameter* p = parameterManager.GetParameterByID(id);
    if (!p)
        return kAAXErrorInvalidParameterID;
    if (!steps)
        return kAAXErrorNullObject;
    *steps = int32_t(p->NumberOfSteps());
    return kAAXSuccess;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(const char* id, double value, int32_t source)
{
    (void)source;
    AAX_IParameter* p = parameterManager.GetParameterByID(id);
    if (!p)
        return kAAXErrorInvalidParameterID;
    // A value the parameter rejects sets no flag and adds no count.
    if (!p->UpdateNormalizedValue(value))
        return kAAXErrorInvalidValue;
    p->SetChanged(true);
    // Each accepted update adds one, even if the value is unchanged: three updates make
    // GetNumberOfChanges report 3. The atomic keeps increments from different threads from being
    // lost.
    ++changeCounter;
    return kAAXSuccess;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* count)
{
    if (!count)
        return kAAXErrorNullObject;
    *count = changeCounter.load();
    return kAAXSuccess;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count)
{
    if (!count)
        return kAAXErrorNullObject;
    *count = 1;
    return kAAXSuccess;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, uint32_t* chunkID)
{
    // The output is zeroed so a caller that ignores the error reads 0, not leftover memory.
    if (chunkID)
        *chunkID = 0;
    return kAAXErrorUnimplemented;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(uint32_t, int32_t* size)
{
    if (size)
        *size = 0;
    return kAAXErrorUnimplemented;
}

AAX_Result AAX_CEffectParameters::GetChunk(uint32_t, AAX_SPlugInChunk*)
{
    return kAAXErrorUnimplemented;
}

AAX_Result AAX_CEffectParameters::SetChunk(uint32_t, const AAX_SPlugInChunk*)
{
    return kAAXErrorUnimplemented;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*, uint8_t* isEqual)
{
    // A caller that ignores the error sees the chunks as unequal.
    if (isEqual)
        *isEqual = 0;
    return kAAXErrorUnimplemented;
}

bool AAX_CEffectParameters::IsParameterChanged(const char* id) const
{
    const AAX_IParameter* p = parameterManager.GetParameterByID(id);
    // An unknown identifier reads as unchanged.
    return p && p->Changed();
}

void AAX_CEffectParameters::SetParameterChanged(const char* id, bool changed)
{
    // An unknown identifier is ignored.
    if (AAX_IParameter* p = parameterManager.GetParameterByID(id))
        p->SetChanged(changed);
}

void AAX_CEffectParameters::TouchParameter(const char* id)
{
    if (automation_)
        automation_->TouchParameter(id);
}

void AAX_CEffectParameters::SetParameterNormalizedValue(const char* id, double normalized)
{
    if (automation_)
        automation_->PostSetValueRequest(id, normalized);
}

void AAX_CEffectParameters::ReleaseParameter(const char* id)
{
    if (automation_)
        automation_->ReleaseParameter(id);
}
