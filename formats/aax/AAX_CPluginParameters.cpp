/*
 * Lets the render procedure find its parameters object. ResetFieldData writes the object's address
 * into the private field, and RenderProc copies it back out of each render context and forwards
 * that context to ProcessRenderContext.
 */
#include "formats/aax/AAX_CPluginParameters.h"

#include <cstring>

AAX_Result AAX_CPluginParameters::QueryInterface(const AAX_GUID& iid, void** out)
{
    if (out && iid == kIIDPluginParameters)
    {
        *out = this;
        // The caller receives an added reference and must Release it.
        AddRef();
        return kAAXSuccess;
    }
    return AAX_CEffectParameters::QueryInterface(iid, out);
}

AAX_Result AAX_CPluginParameters::ResetFieldData(int32_t field, void* data, uint32_t size)
{
    if (field != kFieldPrivate)
        return AAX_CEffectParameters::ResetFieldData(field, data, size);
    if (!data || size < sizeof(AAX_CPluginParameters*))
        return kAAXErrorNullObject;
    AAX_CPluginParameters* self = this;
    std::memcpy(data, &self, sizeof self);
    return kAAXSuccess;
}

void AAX_CPluginParameters::ProcessRenderContext(const AAXRenderContext*)
{
}

void AAX_CPluginParameters::RenderProc(AAXRenderContext* const* begin, const void* end)
{
    // The contexts form the half-open range [begin, end). Entries that are null or carry no
    // private data are skipped.
    if (!begin || !end)
        return;
    for (AAXRenderContext* const* it = begin; it < static_cast<AAXRenderContext* const*>(end); ++it)
    {
        const AAXRenderContext* context = *it;
        if (!context || !context->fields[kFieldPrivate])
            continue;
        AAX_CPluginParameters* object = nullptr;
        // memcpy reads the stored pointer without assuming the field is aligned for a pointer.
        std::memcpy(&object, context->fields[kFieldPrivate], sizeof object);
        if (object)
            object->ProcessRenderContext(context);
    }
}
