#include "formats/rtas/PluginCustomUI.h"

#include "formats/rtas/PluginRTAS.h"
#include "formats/rtas/ProcessInterface.h"
#include "formats/rtas/library/EffectLibrary.h"
#include "graphics/Graphics.h"

PluginCustomUI::PluginCustomUI(ProcessInterface* owner) : owner_(owner)
{
    // The process-wide module follows the owner's, so that the group and every view name
    // the same library file.
    if (owner_ && owner_->ModuleInstance())
        RtasSetLibraryModule(owner_->ModuleInstance());
    moduleInstance_ = RtasLibraryModule();
    plug_ = owner_ ? owner_->OwnedPlugIn() : nullptr;
    editor_ = owner_ ? owner_->PlugInEditor() : nullptr;
    if (editor_)
        editor_->hostKeyDown = RtasHostKeyDown;
    RegisterWindowClass(moduleInstance_);
}

PluginCustomUI::~PluginCustomUI() = default;

void PluginCustomUI::GetRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom)
{
    left_ = 0;
    top_ = 0;
    right_ = editor_ ? editor_->EditorWidth() : 0;
    bottom_ = editor_ ? editor_->EditorHeight() : 0;
    if (left)
        *left = static_cast<int16_t>(left_);
    if (top)
        *top = static_cast<int16_t>(top_);
    if (right)
        *right = static_cast<int16_t>(right_);
    if (bottom)
        *bottom = static_cast<int16_t>(bottom_);
}

bool PluginCustomUI::Open(void* parentWindow, int16_t, int16_t)
{
    // A port given again without being withdrawn: the window open so far goes first, so
    // that no child window is left behind.
    Close();
    parentWindow_ = parentWindow;
    if (!parentWindow_)
        return false;
    const int width = right_ - left_;
    const int height = bottom_ - top_;
    int clientWidth = 0;
    int clientHeight = 0;
    ClientSize(parentWindow_, &clientWidth, &clientHeight);
    // Centred unless it fills the width exactly; the bottom edges meet (y is negative when
    // the client area is shorter than the editor).
    const int x = width == clientWidth ? left_ : (clientWidth - width) / 2;
    const int y = clientHeight - height;
    uint32_t error = 0;
    childWindow_ = CreateChildWindow(parentWindow_, x, y, width, height, &error);
    if (!childWindow_)
    {
        parentWindow_ = nullptr;
        moduleInstance_ = nullptr;
        throw error;
    }
    const int16_t previous = owner_ ? owner_->EnterResources() : 0;
    if (editor_)
    {
        editor_->AttachToParent(childWindow_);
        if (plug_)
            plug_->EditorOpened();
    }
    if (owner_)
        owner_->LeaveResources(previous);
    return true;
}

bool PluginCustomUI::Close()
{
    if (!childWindow_)
        return false;
    if (editor_)
        editor_->DetachWindow();
    void* child = childWindow_;
    childWindow_ = nullptr;
    return DestroyChildWindow(child);
}

void PluginCustomUI::Draw(int32_t, int32_t, int32_t, int32_t)
{
    if (!editor_)
        return;
    for (int i = 0; i < editor_->ControlCount(); ++i)
        editor_->ControlAt(i)->MarkDirty(false);
}
