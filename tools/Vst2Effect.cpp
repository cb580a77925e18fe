#include "tools/Vst2Effect.h"

#include "tools/FourCharText.h"

#include <cstdio>
#include <utility>

namespace
{
std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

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
    if (!plugin || !plugin->Open(error))
        return nullptr;
    return std::make_unique<Vst2Effect>(std::move(plugin));
}

bool Vst2Effect::SetParameter(int index, double normalized)
{
    if (!(normalized >= 0.0 && normalized <= 1.0))
        return false;
    return plugin_->SetParameter(index, static_cast<float>(normalized));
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
            if (p.PinProperties(input, i, pin))
                out << "  " << (input ? "input " : "output ") << i << "       '" << pin.label << "' flags "
                    << pin.flags << "\n";
        }
    }
    out << "initial delay  " << e.initialDelay << " frames\n";
    out << "tail size      " << p.TailSize() << "\n";
    out << "can do         ";
    for (const char* what : {"receiveVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents",
                             "sendVstMidiEvent", "bypass"})
        out << what << "=" << p.CanDo(what) << " ";
    out << "\n";
}

bool Vst2Effect::EditorSize(int& width, int& height)
{
    ERect* rect = nullptr;
    if (plugin_->Dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return false;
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
                observer({HostEdit::kSet, call.index, call.opt});
                break;
            case audioMasterEndEdit:
                observer({HostEdit::kEnd, call.index, 0.0});
                break;
            default:
                break;
            }
            return host.DefaultAnswer(call);
        });
}
