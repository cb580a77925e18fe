/*
 * Links the host's view lifecycle to the plug-in's editor. CreateViewContents finds the editor
 * through the parameters object, and CreateViewContainer then opens it in the host's window.
 * DeleteViewContainer and Uninitialize close the window and forget the editor.
 */
#include "formats/aax/AAX_CEffectGUI_Plugin.h"

#include "formats/aax/PluginAAX.h"
#include "graphics/Graphics.h"

#include <new>

AAX_CEffectGUI_Plugin::~AAX_CEffectGUI_Plugin()
{
    // Runs the same teardown as an explicit Uninitialize, so an object destroyed while still
    // initialized is released the same way.
    Uninitialize();
}

AAX_Result AAX_CEffectGUI_Plugin::GetViewSize(AAX_Point* size)
{
    if (!size)
        return kAAXErrorNullObject;
    if (editor)
    {
        size->horz = static_cast<float>(editor->EditorWidth());
        size->vert = static_cast<float>(editor->EditorHeight());
    }
    return kAAXSuccess;
}

AAX_Result AAX_CEffectGUI_Plugin::Uninitialize()
{
    const AAX_Result result = AAX_CEffectGUI::Uninitialize();
    // Cleared after the base call, because the editor may only be used while the plug-in reference
    // is held.
    editor = nullptr;
    return result;
}

void AAX_CEffectGUI_Plugin::CreateViewContents()
{
    editor = nullptr;
    AAX_IEffectParameters* parameters = GetEffectParameters();
    void* out = nullptr;
    // A successful QueryInterface adds a reference, which is released below once the editor has
    // been looked up.
    if (!parameters || parameters->QueryInterface(kIIDPluginParameters, &out) != kAAXSuccess || !out)
        return;
    auto* part = static_cast<AAX_CPluginParameters*>(out);
    editor = PluginAAX::FromParameters(part)->Editor();
    // The reference Initialize took keeps the plug-in alive; this one is not needed.
    part->Release();
}

void AAX_CEffectGUI_Plugin::CreateViewContainer()
{
    void* parent = GetViewContainerNativeWindow();
    if (!parent || !editor)
        return;
    editor->hostViewContainer = GetViewContainer();
    editor->AttachToParent(parent);
}

void AAX_CEffectGUI_Plugin::DeleteViewContainer()
{
    if (!editor)
        return;
    editor->DetachWindow();
    editor->hostViewContainer = nullptr;
}

AAX_IEffectGUI* CreateEffectGUIPlugin()
{
    return new (std::nothrow) AAX_CEffectGUI_Plugin();
}
