/*
 * Keeps the editor's controls in z-order, with index 0 at the back where AddBackground puts the
 * background, and drives them. It builds controls from cached bitmaps and routes host parameter
 * values to the controls bound to them. It redraws dirty controls into an offscreen surface and
 * dispatches mouse and key events. A press captures the hit control by both index and pointer.
 * Drag, release, wheel and key events go to that capture before any hit test. A press begins a
 * host edit that the matching release ends.
 */
#include "graphics/Graphics.h"

#include "core/PluginBase.h"
#include "graphics/BitmapCache.h"
#include "graphics/BitmapControl.h"
#include "raster/BlitBitmap.h"
#include "raster/RasterBitmap.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

Graphics::Graphics(PluginBase* plug, int width, int height, int frameRate)
    : plug(plug), width(width), height(height), frameRate(frameRate)
{
}

Graphics::~Graphics()
{
    controls.DeleteAll();
    delete surface;
}

// ---- Base behaviour of the virtual operations.

void Graphics::SetEditorSize(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    // Every control is deleted below, so the capture and the last drag position are reset first to
    // leave nothing referring to them.
    ReleaseCapture();
    lastMouseX = -1;
    controls.DeleteAll();
    delete surface;
    surface = nullptr;
    PrepareSurfaces();
    if (plug)
        plug->ResizeEditor(newWidth, newHeight);
}

bool Graphics::IsAttached()
{
    return NativeWindow() != nullptr;
}

const char* Graphics::SpareText()
{
    return "";
}

void* Graphics::SparePointer()
{
    return nullptr;
}

void Graphics::SpareHook1()
{
}

void Graphics::SpareHook2()
{
}

void Graphics::HideCursor()
{
}

void Graphics::RestoreCursor()
{
}

// ---- Building the editor.

BitmapRef Graphics::LoadBitmapResource(int resourceId, const char* name, int frames)
{
    // Looking up first means a cached bitmap is never decoded again; two callers that miss at once
    // may both decode, and Insert keeps only one.
    RasterBitmap* bitmap = BitmapCache::Find(resourceId);
    if (!bitmap)
    {
        // Decoded outside the cache's lock: decoding is slow and needs no shared state.
        if (RasterBitmap* loaded = LoadImageResource(resourceId, name))
            bitmap = BitmapCache::Insert(resourceId, loaded);
    }
    BitmapRef ref;
    ref.bitmap = bitmap;
    // A failed load yields a null bitmap with zero width and height.
    ref.width = bitmap ? bitmap->Width() : 0;
    ref.height = bitmap ? bitmap->Height() : 0;
    ref.frames = frames;
    return ref;
}

Control* Graphics::AddBackground(int resourceId, const char* name)
{
    const BitmapRef ref = LoadBitmapResource(resourceId, name, 1);
    auto* background = new BitmapControl(plug, Bounds{0, 0, ref.width, ref.height}, -1, ref,
                                         Blend{Blend::kOpaqueCopy, 1.0f});
    // Inserted at index 0, so it draws first and is hit-tested last.
    if (!controls.Insert(0, background))
    {
        delete background;
        return nullptr;
    }
    // Indices moved up by one: a capture no longer names the same control.
    ReleaseCapture();
    return background;
}

Control* Graphics::AddControl(Control* control)
{
    if (!control)
        return nullptr;
    // On failure the control is deleted, so the caller must not use the pointer it passed in.
    if (!controls.Add(control))
    {
        delete control;
        return nullptr;
    }
    return control;
}

void Graphics::PrepareSurfaces()
{
    delete surface;
    surface = CreateSurfaceBitmap(width, height);
}

// ---- Parameters.

void Graphics::SetControlsFromParam(int paramIndex, double value, bool isNormalized)
{
    // Plain values are normalized through the parameter; an unknown parameter index changes
    // nothing.
    if (!isNormalized)
    {
        const PluginParam* param = plug ? plug->ParamAt(paramIndex) : nullptr;
        if (!param)
            return;
        value = param->NormalizeValue(value);
    }
    // Every control bound to the parameter gets the value, so several controls can mirror one
    // parameter.
    for (int i = 0; i < controls.Count(); ++i)
    {
        Control* control = controls.Get(i);
        if (control && control->ParamIndex() == paramIndex)
            control->SetValueFromHost(value);
    }
}

namespace
{

// A plain value printed for the text entry: "%.*f" with the display precision, or as an
// integer when the precision is 0 (values beyond the int range print as its limits).
void FormatEntryValue(const PluginParam& param, char* out, int outSize)
{
    double v = param.Value();
    if (param.NegateDisplay())
        v = -v;
    if (param.Precision() > 0)
    {
        std::snprintf(out, static_cast<std::size_t>(outSize), "%.*f", param.Precision(), v);
        return;
    }
    int whole = 0;
    // The explicit limits keep an out-of-range or NaN double from being converted to int; NaN
    // prints as 0.
    if (v >= 2147483647.0)
        whole = 2147483647;
    else if (v <= -2147483648.0)
        whole = -2147483647 - 1;
    else if (!std::isnan(v))
        whole = static_cast<int>(v);
    std::snprintf(out, static_cast<std::size_t>(outSize), "%d", whole);
}

} // namespace

void Graphics::PromptParamValue(Control* control, PluginParam* param, const Bounds* bounds)
{
    if (!control || !param || !bounds)
        return;

    // Enums, and bools with display texts, get a menu; every other parameter gets the text entry
    // filled with its current value.
    const bool listed = param->Type() == PluginParam::kTypeEnum ||
                        (param->Type() == PluginParam::kTypeBool && param->DisplayTextCount() > 0);
    if (!listed)
    {
        char text[64];
        FormatEntryValue(*param, text, sizeof text);
        OpenTextEntry(control, control->Style(), *bounds, text, param);
        return;
    }

    PopupMenu menu(0);
    const double current = param->Value();
    // A current value outside the int range is matched against the text for 0.
    const char* currentText = param->DisplayTextFor(
        current >= -2147483648.0 && current < 2147483648.0 ? static_cast<int>(current) : 0);
    // Item i stands for the value i; a table with more texts than the range holds offers
    // only the values the parameter can take.
    const int count = param->DisplayTextCount();
    for (int i = 0; i < count && i <= param->Max(); ++i)
    {
        const char* text = param->DisplayTextFor(i);
        const int flags = std::strcmp(text, currentText) == 0 ? PopupMenuItem::kChecked : 0;
        // If an item cannot be added, the prompt is abandoned without showing the menu.
        if (!menu.AddItem(new PopupMenuItem(text, flags)))
            return;
    }

    const PopupMenu* chosen = ShowPopupMenu(&menu, *bounds);
    if (!chosen)
        return;
    // The chosen item's index is the plain value; it is clamped to the parameter's range before
    // normalizing.
    double v = chosen->chosenIndex;
    if (v < param->Min())
        v = param->Min();
    if (v > param->Max())
        v = param->Max();
    const double normalized = param->NormalizeValue(v);
    const double old = control->Value();
    // A NaN old value counts as a change, so a real choice replaces it.
    if (normalized != old || std::isnan(old))
    {
        control->SetValue(normalized);
        control->MarkDirty(true);
        control->SetDirtyFlag();
    }
}

// ---- Redrawing.

bool Graphics::GatherDirty(Bounds& bounds) const
{
    // bounds is widened rather than reset, so the caller can seed it; the result says whether any
    // control was dirty.
    bool any = false;
    for (int i = 0; i < controls.Count(); ++i)
    {
        Control* control = controls.Get(i);
        if (control && control->NeedsRedraw())
        {
            bounds = Union(bounds, control->GetBounds());
            any = true;
        }
    }
    return any;
}

bool Graphics::RenderDirty(const Bounds& bounds)
{
    // With no controls it answers true without calling PaintRegion.
    if (controls.Count() == 0)
        return true;
    // DrawBitmapRegion clips to drawBounds, so controls drawn now touch only the dirty area.
    drawBounds = bounds;
    rendering = true;
    // The count is read on every step: a control may change the list while it draws.
    for (int i = 0; i < controls.Count(); ++i)
    {
        Control* control = controls.Get(i);
        if (!control)
            continue;
        if (!control->IsHidden() && Intersects(bounds, control->GetBounds()))
        {
            control->Render(*this);
            // A control that rebuilt the editor while drawing is gone: nothing more to clean.
            if (controls.Get(i) != control)
                continue;
        }
        // Controls that are hidden or outside the region are cleaned too, so their dirty flag does
        // not carry into the next pass.
        control->MarkClean();
    }
    rendering = false;
    return PaintRegion(bounds);
}

namespace
{

// a + b - c in 64 bits, held to the int range (a source edge far off any bitmap).
int OffsetEdge(int a, int b, int c)
{
    // Example: srcX 0, target.left 30 and bounds.left 10 give a source left of 20.
    const int64_t v = static_cast<int64_t>(a) + b - c;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}

} // namespace

bool Graphics::DrawBitmapRegion(const BitmapRef& ref, const Bounds& bounds, int srcX, int srcY,
                                const Blend* blend)
{
    if (bounds.Empty() || !Intersects(bounds, drawBounds))
        return true;
    const Bounds target = Clip(bounds, drawBounds);
    // Without a blend it draws with source alpha at full weight, the same as Blend's defaults.
    const int mode = blend ? BlendModeWord(blend->method) : (BlendUseSourceAlpha | BlendCopy);
    const float weight = blend ? blend->weight : 1.0f;
    // The part of the source that lands on the target: the same offsets from bounds.
    const PixelRect source{
        OffsetEdge(srcX, target.left, bounds.left), OffsetEdge(srcY, target.top, bounds.top),
        OffsetEdge(srcX, target.right, bounds.left), OffsetEdge(srcY, target.bottom, bounds.top)};
    BlitBitmap(surface, ref.bitmap, target.left, target.top, &source, weight, mode);
    return true;
}

bool Graphics::DrawBitmapFrame(const BitmapRef& ref, const Bounds& bounds, int frame, const Blend* blend)
{
    // Frame f (1-based) of N starts at trunc(height * (f - 1) / N + 0.5).
    int offset = 0;
    if (ref.frames >= 2 && frame >= 2)
    {
        // Example: height 400, 10 frames, frame 3 gives 400 * 2 / 10 + 0.5 = 80.5, so offset 80;
        // frame 1, or a strip of fewer than 2 frames, starts at 0.
        const double y = static_cast<double>(ref.height) * (frame - 1) / ref.frames + 0.5;
        offset = y >= 2147483647.0 ? 2147483647 : static_cast<int>(y);
    }
    return DrawBitmapRegion(ref, bounds, 0, offset, blend);
}

// ---- Events.

int Graphics::FindTarget(int x, int y) const
{
    // Searched from the end so the topmost, last-added control wins; hidden and grayed controls
    // are skipped, and the answer is -1 when none is hit.
    for (int i = controls.Count() - 1; i >= 0; --i)
    {
        Control* control = controls.Get(i);
        if (control && !control->IsHidden() && !control->IsGrayed() && control->HitTest(x, y))
            return i;
    }
    return -1;
}

Control* Graphics::CapturedControl() const
{
    if (captureIndex < 0)
        return nullptr;
    Control* control = controls.Get(captureIndex);
    // The captured control may have gone, or another may have taken its index.
    return control && control == captured ? control : nullptr;
}

void Graphics::SetCapture(int index)
{
    captureIndex = index;
    // The pointer is kept alongside the index so CapturedControl can tell when the list has
    // changed under it.
    captured = controls.Get(index);
}

void Graphics::ReleaseCapture()
{
    captureIndex = -1;
    captured = nullptr;
}

// Drops the capture and closes the host edit that the capturing press began; nothing is closed
// when the capture is stale.
void Graphics::EndGestureForEntry()
{
    Control* control = CapturedControl();
    ReleaseCapture();
    lastMouseX = lastMouseY = -1;
    if (control && plug && control->ParamIndex() >= 0)
        plug->HostEndParamEdit(control->ParamIndex());
}

Control* Graphics::CapturedOrTarget(int x, int y, int* index) const
{
    if (Control* control = CapturedControl())
    {
        *index = captureIndex;
        return control;
    }
    *index = FindTarget(x, y);
    return controls.Get(*index);
}

int Graphics::RecordParamUnderMouse(int x, int y)
{
    int index = -1;
    Control* control = CapturedOrTarget(x, y, &index);
    // A hit on the control at index 0 never reports a parameter.
    paramUnderMouse = control && index >= 1 ? control->ParamIndex() : -1;
    return paramUnderMouse;
}

int Graphics::TakeParamUnderMouse()
{
    const int param = paramUnderMouse;
    // Reading clears the value, so each recorded parameter is handed out once.
    paramUnderMouse = -1;
    return param;
}

void Graphics::HandleMouseDown(int x, int y, const MouseState& mods)
{
    // A new press always drops any earlier capture first, even when nothing is hit.
    ReleaseCapture();
    lastMouseX = lastMouseY = -1;
    const int target = FindTarget(x, y);
    Control* control = controls.Get(target);
    if (!control)
        return;
    const int param = control->ParamIndex();
    // Under VST3, a right click on a bound control shows the host's parameter menu instead and
    // starts no capture or edit.
    if (plug && param >= 0 && mods.right && plug->PluginFormat() == PluginBase::kFormatVST3)
    {
        plug->ShowHostParamMenu(param, x, y);
        return;
    }
    // Capture and last position are set before MouseDown, so the first drag delta is measured from
    // the press point.
    SetCapture(target);
    lastMouseX = x;
    lastMouseY = y;
    // The host edit begins before MouseDown can change the value.
    if (plug && param >= 0)
        plug->HostBeginParamEdit(param);
    control->MouseDown(x, y, mods);
}

void Graphics::HandleMouseUp(int x, int y, const MouseState& mods)
{
    int index = -1;
    Control* control = CapturedOrTarget(x, y, &index);
    ReleaseCapture();
    lastMouseX = -1;
    if (!control)
        return;
    // Read before MouseUp: the control may remove itself (a button that rebuilds the editor).
    const int param = control->ParamIndex();
    control->MouseUp(x, y, mods);
    if (plug && param >= 0)
        plug->HostEndParamEdit(param);
}

void Graphics::HandleMouseDrag(int x, int y, const MouseState& mods)
{
    Control* control = CapturedControl();
    // Repeated events at the same point are dropped, so MouseDrag always gets a nonzero delta in
    // at least one axis.
    if (!control || (x == lastMouseX && y == lastMouseY))
        return;
    const int dX = x - lastMouseX;
    const int dY = y - lastMouseY;
    lastMouseX = x;
    lastMouseY = y;
    control->MouseDrag(x, y, dX, dY, mods);
}

bool Graphics::HandleDoubleClick(int x, int y, const MouseState& mods)
{
    ReleaseCapture();
    lastMouseX = lastMouseY = -1;
    if (Control* control = controls.Get(FindTarget(x, y)))
        control->MouseDoubleClick(x, y, mods);
    // Always answers false, whether or not a control took the click.
    return false;
}

void Graphics::HandleWheel(int x, int y, const MouseState& mods, int notches)
{
    int index = -1;
    if (Control* control = CapturedOrTarget(x, y, &index))
        control->MouseWheel(x, y, mods, notches);
}

bool Graphics::HandleKey(int x, int y, int key)
{
    int index = -1;
    Control* control = CapturedOrTarget(x, y, &index);
    // When nothing is hit, or the control at index 0 is hit, the key stays unhandled.
    if (!control || index == 0)
        return false;
    return control->KeyDown(x, y, key);
}
