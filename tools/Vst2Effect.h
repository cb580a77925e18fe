/*
 * Adapts a HostedPlugin to the HostedEffect interface. Most members forward one-to-one through
 * plugin_. The instance either owns the plug-in, through Load or the unique_ptr constructor, or
 * borrows one through the reference constructor, and plugin_ points at it either way. Processing,
 * parameters, state chunks and the editor are all reached through HostedPlugin calls or dispatcher
 * opcodes.
 */
#pragma once
// A VST2 instance behind the format-neutral interface: HostedPlugin, opened at Load.

#include "tools/HostedEffect.h"
#include "tools/HostedPlugin.h"

class Vst2Effect final : public HostedEffect
{
public:
    // Loads and opens (effOpen) the plug-in; none with the reason in error.
    static std::unique_ptr<Vst2Effect> Load(const std::string& path, std::string& error);
    // An opened plug-in, owned or borrowed.
    explicit Vst2Effect(std::unique_ptr<HostedPlugin> plugin)
        : owned_(std::move(plugin)), plugin_(owned_.get())
    {
    }
    // When borrowed, owned_ stays empty and the caller's HostedPlugin must outlive this object.
    explicit Vst2Effect(HostedPlugin& plugin) : plugin_(&plugin) {}

    PluginFormat Format() const override { return PluginFormat::Vst2; }
    std::string Name() override { return plugin_->EffectName(); }
    std::string Origin() override { return "entry point " + plugin_->Library().EntryName(); }
    void Describe(std::ostream& out) override;

    bool Prepare(double sampleRate, int blockSize, bool doublePrecision, std::string& error) override
    {
        return plugin_->Prepare(sampleRate, blockSize, doublePrecision, error);
    }
    void Resume() override { plugin_->Resume(); }
    void Suspend() override { plugin_->Suspend(); }
    bool Resumed() const override { return plugin_->Resumed(); }
    void Rewind() override { plugin_->Rewind(); }
    void SetRealtime(bool realtime) override
    {
        // The boolean is mapped onto HostedPlugin's two process modes.
        plugin_->SetProcessMode(realtime ? ProcessMode::Realtime : ProcessMode::Offline);
    }
    double SampleRate() const override { return plugin_->SampleRate(); }
    int BlockSize() const override { return plugin_->BlockSize(); }
    int InputCount() const override { return plugin_->InputCount(); }
    int OutputCount() const override { return plugin_->OutputCount(); }
    bool CanDouble() const override { return plugin_->CanDouble(); }
    bool Process(float** inputs, float** outputs, int frames) override
    {
        return plugin_->Process(inputs, outputs, frames);
    }
    bool ProcessDouble(double** inputs, double** outputs, int frames) override
    {
        return plugin_->ProcessDouble(inputs, outputs, frames);
    }

    int ParamCount() override { return plugin_->ParamCount(); }
    std::string ParamName(int index) override { return plugin_->ParamName(index); }
    std::string ParamDisplay(int index) override { return plugin_->ParamDisplay(index); }
    std::string ParamLabel(int index) override { return plugin_->ParamLabel(index); }
    double GetParameter(int index) override { return plugin_->GetParameter(index); }
    bool SetParameter(int index, double normalized) override;
    bool SetParameterText(int index, const std::string& text) override
    {
        return plugin_->SetParameterText(index, text);
    }
    void SetParameterUnchecked(int index, double value) override;
    // Texts into 64-byte areas: names, vendor, product, programs and the parameters'
    // texts; the pin records' labels inside their records.
    std::vector<HostTextWrite> TextWrites(int parameter) override;

    bool GetState(bool bank, std::vector<std::uint8_t>& state, std::string& error) override
    {
        return plugin_->GetChunk(bank, state, error);
    }
    bool SetState(bool bank, const std::vector<std::uint8_t>& state, bool& accepted,
                  std::string& error) override
    {
        return plugin_->SetChunk(bank, state, accepted, error);
    }

    // This reads the effFlagsHasEditor bit straight from the AEffect record rather than asking the
    // plug-in.
    bool HasEditor() override { return (plugin_->Effect().flags & effFlagsHasEditor) != 0; }
    bool EditorSize(int& width, int& height) override;
    bool OpenEditor(void* parent, std::string& error) override;
    // Both calls use Dispatch with only an opcode and ignore its answer.
    void EditorIdle() override { plugin_->Dispatch(effEditIdle); }
    void CloseEditor() override { plugin_->Dispatch(effEditClose); }

    // Takes the plug-in's call interceptor (HostedPlugin::SetCallInterceptor).
    void SetEditObserver(EditObserver observer) override;

    const void* ModuleAddress() override
    {
        // The dispatcher routine lives in the plug-in's code, so its address lies inside the
        // loaded module.
        return reinterpret_cast<const void*>(plugin_->RawEffect()->dispatcher);
    }
    // The same pointer is returned whether the plug-in is owned or borrowed.
    HostedPlugin* Vst2() override { return plugin_; }

private:
    std::unique_ptr<HostedPlugin> owned_;
    // This is never null. It points at owned_'s plug-in or at the borrowed one.
    HostedPlugin* plugin_;
};
