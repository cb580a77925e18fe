#pragma once
// PluginDigiView: the custom view the host keeps in its view tree for the plug-in. It
// passes the host's draw requests on to the editor interface. [host's user-interface
// thread]

#include "formats/rtas/library/CustomView.h"

class EditorInterface;

class PluginDigiView : public CCustomView
{
public:
    // The view class name the group registers.
    static constexpr const char* kViewClass = "PluginDigiView";

    PluginDigiView() = default;
    ~PluginDigiView() override;

    // Calls the editor interface's Draw with the area (nothing without one).
    void DrawContents(const RtasRect& area) override;
    // editor: borrowed; none stops the drawing.
    virtual void SetEditorInterface(EditorInterface* editor) { editor_ = editor; }
    EditorInterface* Interface() const { return editor_; }

    // The registered factory: a new view without an editor interface, or none.
    static CCustomView* Create();

private:
    EditorInterface* editor_ = nullptr;
};
