/*
 * Implements the editor base's answers to the host, keeping one reference to the instance's
 * effect-parameters object between Initialize and Uninitialize (or destruction) and driving the
 * derived view hooks from lifecycle and container calls. Initialize obtains that reference through
 * QueryInterface, then CreateViewContents. Setting a container opens the view and replays every
 * parameter through ParameterUpdated so the new view starts in step with the instance. Clearing
 * the container, which Uninitialize does before releasing the reference, closes the view while the
 * parameters are still reachable.
 */
#include "formats/aax/library/AAX_CEffectGUI.h"

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    ReleaseEffectParameters();
}

AAX_Result AAX_CEffectGUI::QueryInterface(const AAX_GUID& iid, void** out)
{
    if (!out)
        return kAAXErrorNullObject;
    if (iid == kIIDUnknown || iid == kIIDEffectGUI)
    {
        *out = static_cast<AAX_IEffectGUI*>(this);
        AddRef();
        return kAAXSuccess;
    }
    *out = nullptr;
    // An unknown interface gets a null output and no added reference.
    return kAAXErrorNullObject;
}

AAX_Result AAX_CEffectGUI::Initialize(AAX_IController* controller, IACFUnknown* effectParameters,
                                      AAX_ITransport* transport)
{
    // A repeated Initialize first clears the earlier container and reference, so the old reference
    // is released rather than kept alongside the new one.
    if (effectParameters_)
        Uninitialize();
    controller_ = controller;
    transport_ = transport;
    void* out = nullptr;
    // On failure controller and transport stay stored, but no reference is held and
    // CreateViewContents is not run.
    if (!effectParameters || effectParameters->QueryInterface(kIIDEffectParameters, &out) != kAAXSuccess ||
        !out)
        return kAAXErrorNullObject;
    effectParameters_ = static_cast<AAX_IEffectParameters*>(out);
    CreateViewContents();
    return kAAXSuccess;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    if (viewContainer_)
        SetViewContainer(nullptr);
    ReleaseEffectParameters();
    controller_ = nullptr;
    transport_ = nullptr;
    return kAAXSuccess;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* container)
{
    if (!container)
    {
        viewContainer_ = nullptr;
        DeleteViewContainer();
        return kAAXSuccess;
    }
    viewContainer_ = container;
    CreateViewContainer();
    // Before Initialize no replay happens.
    if (effectParameters_)
    {
        // If the count query fails, count stays 0 and the loop does not run.
        int32_t count = 0;
        effectParameters_->GetNumberOfParameters(&count);
        for (int32_t i = 0; i < count; ++i)
        {
            char id[64] = {};
            // An index whose identifier lookup fails is skipped, never reaching ParameterUpdated.
            if (effectParameters_->GetParameterIDFromIndex(i, id, sizeof id) == kAAXSuccess)
                ParameterUpdated(id);
        }
    }
    return kAAXSuccess;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point*)
{
    return kAAXSuccess;
}

AAX_Result AAX_CEffectGUI::Draw(const AAX_Rect*)
{
    return kAAXSuccess;
}

AAX_Result AAX_CEffectGUI::TimerWakeup()
{
    return kAAXSuccess;
}

AAX_Result AAX_CEffectGUI::ParameterUpdated(const char*)
{
    return kAAXSuccess;
}

AAX_Result AAX_CEffectGUI::MouseDown(const AAX_Point&, uint32_t)
{
    return kAAXErrorUnimplemented;
}

AAX_Result AAX_CEffectGUI::MouseDrag(const AAX_Point&, uint32_t)
{
    return kAAXErrorUnimplemented;
}

AAX_Result AAX_CEffectGUI::MouseUp(const AAX_Point&, uint32_t)
{
    return kAAXErrorUnimplemented;
}

void* AAX_CEffectGUI::GetViewContainerNativeWindow() const
{
    return viewContainer_ ? viewContainer_->GetNativeWindow() : nullptr;
}

void AAX_CEffectGUI::ReleaseEffectParameters()
{
    // Clearing the member before Release makes a second call, such as the destructor after
    // Uninitialize, do nothing.
    AAX_IEffectParameters* parameters = effectParameters_;
    effectParameters_ = nullptr;
    if (parameters)
        parameters->Release();
}
