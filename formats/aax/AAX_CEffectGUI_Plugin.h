#pragma once
// AAX_CEffectGUI_Plugin: the editor object the library's editor factory makes. It draws
// nothing itself: it borrows the editor (Graphics) that the plug-in built in its
// constructor and opens, sizes and closes that editor's window inside the host's view
// container. Drawing, mouse handling and redraw timing stay with the editor's window.
//
// The editor stays with the plug-in object; this object only borrows it, and only while
// it holds its reference to the plug-in (Initialize to Uninitialize).
//
// Threads: the host's main (user-interface) thread; no lock is taken. Parameter changes
// made in the window go to the host, which echoes them (PluginAAX::SetParameterFromGUI).

#include "formats/aax/library/AAX_CEffectGUI.h"

class Graphics;

class AAX_CEffectGUI_Plugin : public AAX_CEffectGUI
{
public:
    AAX_CEffectGUI_Plugin() = default;
    // Closes a window still open and drops the plug-in.
    ~AAX_CEffectGUI_Plugin() override;

    // The editor's size (horz = EditorWidth, vert = EditorHeight); without an editor
    // size is not written. 0, or kAAXErrorNullObject for no size.
    AAX_Result GetViewSize(AAX_Point* size) override;
    // Closes the window as the base does, then forgets the editor.
    AAX_Result Uninitialize() override;

    // The borrowed editor, or none.
    Graphics* Editor() const { return editor; }

protected:
    // Borrows the plug-in's editor (none when the plug-in built none, or when the
    // effect-parameters object is not one of this library's plug-ins).
    void CreateViewContents() override;
    // With a native window and an editor: the editor's hostViewContainer becomes the
    // container, then the editor's window opens in that native window.
    void CreateViewContainer() override;
    // Closes the editor's window; the editor no longer names the container, which the
    // host has taken away.
    void DeleteViewContainer() override;

private:
    Graphics* editor = nullptr;
};

// The editor factory registered with ID 1: a new AAX_CEffectGUI_Plugin, or none.
AAX_IEffectGUI* CreateEffectGUIPlugin();
