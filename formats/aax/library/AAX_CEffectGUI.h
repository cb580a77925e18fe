#pragma once
// AAX_CEffectGUI: the library's base of an editor object. It answers the host's calls of
// AAX_IEffectGUI: it borrows the controller and transport, holds a reference to the
// instance's effect-parameters object from Initialize to Uninitialize, keeps the host's
// view container while one is set, and leaves making, opening and closing the view to
// the derived class through the four virtual operations below (in this order).
//
// Threads: every call comes on the host's main (user-interface) thread; no lock is taken.

#include "formats/aax/host/AAXHostInterface.h"
#include "formats/aax/library/CACFUnknown.h"

class AAX_CEffectGUI : public AAX_IEffectGUI, public CACFUnknown
{
public:
    AAX_CEffectGUI() = default;
    // Drops the effect-parameters reference if Uninitialize did not. A derived class that
    // opens a view closes it in its own destructor (the base can no longer reach it).
    ~AAX_CEffectGUI() override;

    // IACFUnknown: kIIDUnknown and kIIDEffectGUI; the last Release deletes.
    AAX_Result QueryInterface(const AAX_GUID& iid, void** out) override;
    uint32_t AddRef() override { return InternalAddRef(); }
    uint32_t Release() override { return InternalRelease(); }

    // Stores controller and transport, takes the effect-parameters interface of
    // effectParameters, then CreateViewContents.
    AAX_Result Initialize(AAX_IController* controller, IACFUnknown* effectParameters,
                          AAX_ITransport* transport) override;
    // Removes a container that is still set (DeleteViewContainer), then forgets
    // everything Initialize stored.
    AAX_Result Uninitialize() override;
    // A container: kept, CreateViewContainer, then ParameterUpdated for every parameter
    // of the instance in index order. None: the container is forgotten, then
    // DeleteViewContainer (also when none was set).
    AAX_Result SetViewContainer(AAX_IViewContainer* container) override;
    // The view's size: nothing written here; 0.
    AAX_Result GetViewSize(AAX_Point* size) override;
    // Nothing; 0.
    AAX_Result Draw(const AAX_Rect* area) override;
    AAX_Result TimerWakeup() override;
    AAX_Result ParameterUpdated(const char* id) override;
    // kAAXErrorUnimplemented: not handled here.
    AAX_Result MouseDown(const AAX_Point& at, uint32_t modifiers) override;
    AAX_Result MouseDrag(const AAX_Point& at, uint32_t modifiers) override;
    AAX_Result MouseUp(const AAX_Point& at, uint32_t modifiers) override;

protected:
    // Takes what the view shows from the effect-parameters object (Initialize).
    virtual void CreateViewContents() {}
    // Opens the view in the container just set.
    virtual void CreateViewContainer() {}
    // Closes the view; the container is already forgotten.
    virtual void DeleteViewContainer() {}

    // The instance's effect-parameters interface, or none before Initialize or after
    // Uninitialize (borrowed from the reference this object holds).
    AAX_IEffectParameters* GetEffectParameters() const { return effectParameters_; }
    // The host's container, or none while no container is set (borrowed).
    AAX_IViewContainer* GetViewContainer() const { return viewContainer_; }
    // The container's native window, or none (also without a container).
    void* GetViewContainerNativeWindow() const;
    AAX_IController* GetController() const { return controller_; }
    AAX_ITransport* GetTransport() const { return transport_; }

private:
    void ReleaseEffectParameters();

    AAX_IController* controller_ = nullptr;
    AAX_ITransport* transport_ = nullptr;
    AAX_IEffectParameters* effectParameters_ = nullptr; // one reference held
    AAX_IViewContainer* viewContainer_ = nullptr;
};
