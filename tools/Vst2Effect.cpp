/*
 * Holds the out-of-line parts of Vst2Effect: loading, range-checked and raw parameter writes, and
 * the list of dispatcher calls that write text into host memory. It also prints a description,
 * handles editor size and opening, and turns automation host calls into EditObserver events. Most
 * calls go through plugin_, the HostedPlugin. SetParameterUnchecked and the header's ModuleAddress
 * reach the AEffect record directly.
 */
#include "tools/Vst2Effect.h"

#include "tools/FourCharText.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace
{
// This gives 8 uppercase hex digits, e.g. 255 becomes "0x000000FF". Ten characters plus the
// terminator fit in 16.
std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Known bits are named in table order, and any bits left over are printed together as one hex
// value. With no bits set the answer is "none".
std::string FlagNames(VstInt32 flags)
{
    static const std::pair<VstInt32, const char*> kNames[] = {
        {effFlagsHasEditor, "HasEditor"},
        {effFlagsCanMono, "CanMono"},
        {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"},
        {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"},
        {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
    };
    std::string text;
    VstInt32 rest = flags;
    for (const auto& [bit, name] : kNames)
        if (flags & bit)
        {
            text += text.empty() ? "" : " ";
            text += name;
            rest &= ~bit;
        }
    if (rest != 0)
    {
        if (!text.empty())
            text += ' ';
        text += "other bits ";
        text += Hex(static_cast<std::uint32_t>(rest));
    }
    return text.empty() ? "none" : text;
}

std::string CategoryName(VstIntPtr category)
{
    // Only the three listed categories get a name. Any other value is printed as its bare number.
    switch (category)
    {
    case kPlugCategUnknown:
        return "0 (unknown)";
    case kPlugCategEffect:
        return "1 (effect)";
    case kPlugCategSynth:
        return "2 (synth)";
    default:
        return std::to_string(category);
    }
}
} // namespace

std::unique_ptr<Vst2Effect> Vst2Effect::Load(const std::string& path, std::string& error)
{
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::Load(path, error);
    // If Open fails, the loaded plug-in is released with the unique_ptr and null is returned.
    if (!plugin || !plugin->Open(error))
        return nullptr;
    return std::make_unique<Vst2Effect>(std::move(plugin));
}

bool Vst2Effect::SetParameter(int index, double normalized)
{
    // The negated test also rejects NaN. A rejected value never reaches the plug-in.
    if (!(normalized >= 0.0 && normalized <= 1.0))
        return false;
    return plugin_->SetParameter(index, static_cast<float>(normalized));
}

void Vst2Effect::SetParameterUnchecked(int index, double value)
{
    // This skips both the range check and HostedPlugin, so a value such as 2.0 or -1.0 reaches the
    // plug-in's setParameter as given. Only a null routine pointer prevents the call.
    AEffect* effect = plugin_->RawEffect();
    if (effect->setParameter != nullptr)
        effect->setParameter(effect, index, static_cast<float>(value));
}

std::vector<HostTextWrite> Vst2Effect::TextWrites(int parameter)
{
    // Text opcodes write into an area of 64 bytes, the most any VST2 text takes.
    constexpr std::size_t kRoom = 64;
    // The most programs whose names are read one by one.
    constexpr int kProgramsRead = 1024;
    std::vector<HostTextWrite> writes;
    // A plain pointer is taken so that each call lambda captures it by value. The calls may run
    // after TextWrites returns, when the references held by text no longer exist.
    HostedPlugin* plugin = plugin_;
    auto text = [&](const char* opcodeName, VstInt32 opcode, VstInt32 index, VstIntPtr value, bool showsValue)
    {
        HostTextWrite write;
        write.name = std::string(opcodeName) + "(" + std::to_string(index) + ")";
        write.room = kRoom;
        // The whole 64-byte area counts as text.
        write.texts = {{0, kRoom}};
        write.showsValue = showsValue;
        write.call = [plugin, opcode, index, value](void* area)
        {
            plugin->Dispatch(opcode, index, value, area);
            // The dispatcher's answer is ignored, so these writes always report success, unlike
            // the pin-property writes below.
            return true;
        };
        writes.push_back(std::move(write));
    };
    // A parameter index of 0 or more yields only that parameter's three texts. A negative index
    // yields the plug-in-wide texts.
    if (parameter >= 0)
    {
        text("effGetParamName", effGetParamName, parameter, 0, false);
        text("effGetParamLabel", effGetParamLabel, parameter, 0, false);
        text("effGetParamDisplay", effGetParamDisplay, parameter, 0, true);
        return writes;
    }
    text("effGetEffectName", effGetEffectName, 0, 0, false);
    text("effGetVendorString", effGetVendorString, 0, 0, false);
    text("effGetProductString", effGetProductString, 0, 0, false);
    text("effGetProgramName", effGetProgramName, 0, 0, false);
    // A plug-in reporting 5000 programs gets only the first 1024 indexed reads.
    for (int i = 0; i < std::min(plugin_->ProgramCount(), kProgramsRead); ++i)
        text("effGetProgramNameIndexed", effGetProgramNameIndexed, i, -1, false);
    // Pin properties: the 64-byte label inside the record; its fields count only when the
    // plug-in answers.
    for (bool input : {true, false})
        for (int i = 0; i < (input ? plugin_->InputCount() : plugin_->OutputCount()); ++i)
        {
            HostTextWrite write;
            write.name = std::string(input ? "effGetInputProperties" : "effGetOutputProperties") + "(" +
                         std::to_string(i) + ")";
            // The area is the whole record, but only the label's byte range at its offset is
            // counted as text.
            write.room = sizeof(VstPinProperties);
            write.texts = {{offsetof(VstPinProperties, label), sizeof VstPinProperties{}.label}};
            write.call = [plugin, input, i](void* area) {
                // Only a nonzero answer means the plug-in filled the record.
                return plugin->Dispatch(input ? effGetInputProperties : effGetOutputProperties, i, 0, area) !=
                       0;
            };
            writes.push_back(std::move(write));
        }
    return writes;
}

void Vst2Effect::Describe(std::ostream& out)
{
    HostedPlugin& p = *plugin_;
    const AEffect& e = p.Effect();
    out << "effect name    " << p.EffectName() << "\n";
    out << "vendor         " << p.VendorString() << "\n";
    out << "product        " << p.ProductString() << "\n";
    out << "version        " << e.version << " (vendor version " << p.VendorVersion() << ")\n";
    out << "unique ID      '" << FourCharText(static_cast<std::uint32_t>(e.uniqueID)) << "' ("
        << Hex(static_cast<std::uint32_t>(e.uniqueID)) << ")\n";
    out << "VST version    " << p.VstVersion() << "\n";
    out << "category       " << CategoryName(p.Category()) << "\n";
    out << "flags          " << Hex(static_cast<std::uint32_t>(e.flags)) << " " << FlagNames(e.flags) << "\n";
    out << "inputs         " << p.InputCount() << "\n";
    out << "outputs        " << p.OutputCount() << "\n";
    for (int dir = 0; dir < 2; ++dir)
    {
        const bool input = dir == 0;
        for (int i = 0; i < (input ? p.InputCount() : p.OutputCount()); ++i)
        {
            VstPinProperties pin;
            // A pin whose properties the plug-in does not answer is skipped without a line.
            if (p.PinProperties(input, i, pin))
                out << "  " << (input ? "input " : "output ") << i << "       '" << pin.label << "' flags "
                    << pin.flags << "\n";
        }
    }
    out << "initial delay  " << e.initialDelay << " frames\n";
    out << "tail size      " << p.TailSize() << "\n";
    out << "can do         ";
    // Each query's answer is printed as CanDo returns it.
    for (const char* what : {"receiveVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents",
                             "sendVstMidiEvent", "bypass"})
        out << what << "=" << p.CanDo(what) << " ";
    out << "\n";
}

bool Vst2Effect::EditorSize(int& width, int& height)
{
    ERect* rect = nullptr;
    // effEditGetRect stores a pointer to the plug-in's rectangle in rect. On a zero answer or a
    // null pointer, width and height are left untouched.
    if (plugin_->Dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return false;
    // For example, left 0 and right 400 give a width of 400.
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

bool Vst2Effect::OpenEditor(void* parent, std::string& error)
{
    if (plugin_->Dispatch(effEditOpen, 0, 0, parent) != 0)
        return true;
    error = "effEditOpen answered 0";
    return false;
}

void Vst2Effect::SetEditObserver(EditObserver observer)
{
    if (!observer)
    {
        // An empty observer removes any interceptor instead of installing one that would do
        // nothing.
        plugin_->SetCallInterceptor(nullptr);
        return;
    }
    plugin_->SetCallInterceptor(
        [observer = std::move(observer)](HostedPlugin& host, const HostCall& call)
        {
            switch (call.opcode)
            {
            case audioMasterBeginEdit:
                observer({HostEdit::kBegin, call.index, 0.0});
                break;
            case audioMasterAutomate:
                // Only kSet carries a value, call.opt. Begin and end carry 0.
                observer({HostEdit::kSet, call.index, call.opt});
                break;
            case audioMasterEndEdit:
                observer({HostEdit::kEnd, call.index, 0.0});
                break;
            default:
                break;
            }
            // Every call, whether it is an edit or not, is then answered by host.DefaultAnswer.
            return host.DefaultAnswer(call);
        });
}
