/*
 * Passes each draw area on to the linked editor interface; the factory gives null when allocation
 * fails.
 */
#include "formats/rtas/PluginDigiView.h"

#include "formats/rtas/EditorInterface.h"

#include <new>

PluginDigiView::~PluginDigiView() = default;

void PluginDigiView::DrawContents(const RtasRect& area)
{
    if (editor_)
        editor_->Draw(area.left, area.top, area.right, area.bottom);
}

CCustomView* PluginDigiView::Create()
{
    return new (std::nothrow) PluginDigiView();
}
