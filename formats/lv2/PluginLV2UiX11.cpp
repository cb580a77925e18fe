// The LV2 UI of the X11 kind: the plug-in's own editor (GraphicsX11) shown in the host's
// parent window.
//
// The editor lives inside the plug-in instance, which the UI reaches through the host's
// instance-access feature; so the host must run UI and plug-in in one process, and destroy
// the UI before the instance (as LV2 requires of instance-access UIs).
//
// Threads: the editor keeps its own X connection and thread (GraphicsX11.h): it draws and
// handles mouse and keys there, holding the instance lock, and never calls the host. Every
// call into the host (write_function, touch, resize) is made on the host's UI thread, from
// instantiate (the size request) or idle(), with the instance lock released, so that
// neither the host's locks nor its toolkit are ever entered from the editor's thread. What passes between the two threads,
// the gesture queue and the parameter values, is guarded by the instance lock. Hosts that
// embed X11 UIs (suil's wrappers, jalv) call idle() at their UI rate; a host that never
// does sees the editor working but learns its edits only from the plug-in's state.

#include "formats/lv2/PluginLV2.h"

#include "graphics/Graphics.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{

class Lv2Ui : public Lv2UiLink
{
public:
    static constexpr int kMaxParams = 64;
    static constexpr int kQueueSize = 128;

    Lv2Ui(PluginLV2* plug, LV2UI_Write_Function write, LV2UI_Controller controller,
          const LV2UI_Resize* resize, const LV2UI_Touch* touch)
        : plug_(plug), write_(write), controller_(controller), resize_(resize), touch_(touch)
    {
        for (int i = 0; i < kMaxParams; ++i)
        {
            written_[i] = std::numeric_limits<float>::quiet_NaN();
            takenAtWrite_[i] = std::numeric_limits<float>::quiet_NaN();
        }
    }

    PluginLV2* Plug() const { return plug_; }

    // [instance lock held, editor thread]
    void GestureBegin(int paramIndex) override { Queue(paramIndex, true); }
    void GestureEnd(int paramIndex) override { Queue(paramIndex, false); }
    void ResizeRequested(int width, int height) override
    {
        resizeWidth_ = width;
        resizeHeight_ = height;
    }

    // A control port's value from the host: the editor's controls follow, except while the
    // editor itself drags that parameter (the host may still echo an older value).
    void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        const int index = static_cast<int>(port) - PluginLV2::FirstControlPort(plug_->Channels());
        if (format != 0 || size != sizeof(float) || !buffer || index < 0 || index >= plug_->ParamCount() ||
            index >= kMaxParams)
            return;
        float value;
        std::memcpy(&value, buffer, sizeof value);
        if (std::isnan(value))
            return;
        PlugLockGuard lock(plug_->Mutex());
        written_[index] = value; // what the host holds now
        if (!grabbed_[index] && plug_->Editor())
            plug_->Editor()->SetControlsFromParam(index, value, false);
    }

    // Hands the editor's gestures and changed values to the host. [host UI thread]
    int Idle()
    {
        struct Gesture
        {
            int index;
            bool begin;
        } gestures[kQueueSize];
        int count = 0;
        int width = 0, height = 0;
        {
            PlugLockGuard lock(plug_->Mutex());
            for (; count < queued_; ++count)
                gestures[count] = {queue_[count].index, queue_[count].begin};
            queued_ = 0;
            width = resizeWidth_;
            height = resizeHeight_;
            resizeWidth_ = resizeHeight_ = 0;
        }
        for (int k = 0; k < count; ++k)
        {
            const Gesture& g = gestures[k];
            if (g.begin)
                Touch(g.index, true);
            WriteIfPending(g.index);
            if (!g.begin)
                Touch(g.index, false);
        }
        float value = 0.0f, taken = 0.0f;
        for (int i = plug_->PendingHostValue(0, &value, &taken); i >= 0 && i < kMaxParams;
             i = plug_->PendingHostValue(i + 1, &value, &taken))
            Write(i, value, taken);
        if (width > 0 && height > 0 && resize_)
            resize_->ui_resize(resize_->handle, width, height);
        return 0;
    }

private:
    void Queue(int index, bool begin)
    {
        if (index < 0 || index >= kMaxParams)
            return;
        grabbed_[index] = begin;
        // A full queue drops the gesture; the value itself still reaches the host.
        if (queued_ < kQueueSize)
            queue_[queued_++] = {index, begin};
    }

    void Touch(int index, bool grabbed)
    {
        if (touch_)
            touch_->touch(touch_->handle,
                          static_cast<uint32_t>(PluginLV2::FirstControlPort(plug_->Channels()) + index),
                          grabbed);
    }

    void WriteIfPending(int index)
    {
        float value = 0.0f, taken = 0.0f;
        if (plug_->PendingHostValue(index, &value, &taken) == index)
            Write(index, value, taken);
    }

    // Writes a value the host has not been sent yet (or has been sent, but the host has
    // since moved the port elsewhere).
    void Write(int index, float value, float taken)
    {
        {
            PlugLockGuard lock(plug_->Mutex());
            if (SameControlValue(value, written_[index]) && SameControlValue(taken, takenAtWrite_[index]))
                return;
            written_[index] = value;
            takenAtWrite_[index] = taken;
        }
        write_(controller_, static_cast<uint32_t>(PluginLV2::FirstControlPort(plug_->Channels()) + index),
               sizeof(float), 0, &value);
    }

    struct Entry
    {
        int index;
        bool begin;
    };

    PluginLV2* plug_;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const LV2UI_Resize* resize_;
    const LV2UI_Touch* touch_;
    // Guarded by the instance lock.
    Entry queue_[kQueueSize] = {};
    int queued_ = 0;
    bool grabbed_[kMaxParams] = {};
    float written_[kMaxParams];
    float takenAtWrite_[kMaxParams];
    int resizeWidth_ = 0;
    int resizeHeight_ = 0;
};

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
    if (!pluginUri || !write || !widget ||
        (std::strcmp(pluginUri, kLv2StereoUri) != 0 && std::strcmp(pluginUri, kLv2MonoUri) != 0))
        return nullptr;
    auto* plug =
        static_cast<PluginLV2*>(const_cast<void*>(FindLv2Feature(features, LV2_INSTANCE_ACCESS_URI)));
    void* parent = const_cast<void*>(FindLv2Feature(features, LV2_UI__parent));
    if (!plug || !parent || !plug->Editor() || plug->ParamCount() > Lv2Ui::kMaxParams)
        return nullptr;
    auto* ui = new (std::nothrow) Lv2Ui(
        plug, write, controller, static_cast<const LV2UI_Resize*>(FindLv2Feature(features, LV2_UI__resize)),
        static_cast<const LV2UI_Touch*>(FindLv2Feature(features, LV2_UI__touch)));
    if (!ui)
        return nullptr;
    // One UI per instance: the editor has one window.
    if (!plug->AttachUiLink(ui))
    {
        delete ui;
        return nullptr;
    }
    Graphics* editor = plug->Editor();
    if (!editor->AttachToParent(parent))
    {
        plug->DetachUiLink(ui);
        delete ui;
        return nullptr;
    }
    plug->EditorOpened();
    *widget = editor->NativeWindow();
    // The host's window takes the editor's size; values reach the host at the first idle.
    if (const auto* resize = static_cast<const LV2UI_Resize*>(FindLv2Feature(features, LV2_UI__resize)))
        resize->ui_resize(resize->handle, editor->EditorWidth(), editor->EditorHeight());
    return ui;
}

void Cleanup(LV2UI_Handle handle)
{
    auto* ui = static_cast<Lv2Ui*>(handle);
    PluginLV2* plug = ui->Plug();
    plug->DetachUiLink(ui);
    plug->EditorClosed();
    plug->Editor()->DetachWindow();
    delete ui;
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    static_cast<Lv2Ui*>(handle)->PortEvent(port, size, format, buffer);
}

int IdleProc(LV2UI_Handle handle)
{
    return static_cast<Lv2Ui*>(handle)->Idle();
}

const LV2UI_Idle_Interface kIdleInterface = {IdleProc};

const void* ExtensionData(const char* uri)
{
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &kIdleInterface;
    return nullptr;
}

const LV2UI_Descriptor kUiDescriptor = {kLv2UiUri, Instantiate, Cleanup, PortEvent, ExtensionData};

} // namespace

const LV2UI_Descriptor* Lv2UiDescriptor(uint32_t index)
{
    return index == 0 ? &kUiDescriptor : nullptr;
}
