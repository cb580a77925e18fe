#pragma once
// An AAX instance behind the format-neutral interface: the library registered into this
// host's collection (tools/AAXHost), the component of the wanted channel layout, and an
// instance made through the registered factory when the sample rate is known (Prepare),
// as an AAX host gives the rate at creation. Rendering fills the component's render
// context as the host does; there is no 64-bit path. A second Prepare at another rate
// makes a new instance and carries the state chunk over.

#include "tools/AAXHost.h"
#include "tools/HostedEffect.h"

class AAXEffect final : public HostedEffect
{
public:
    // The seven exports that make a library an AAX plug-in (as this platform decorates them).
    static std::vector<const char*> EntryNames();
    // Loads, starts and registers the library and finds its component for channels (1 or
    // 2); none with the reason in error.
    static std::unique_ptr<AAXEffect> Load(const std::string& path, int channels, std::string& error);
    // The instance first, then the library is shut down and unloaded.
    ~AAXEffect() override;

    PluginFormat Format() const override { return PluginFormat::Aax; }
    std::string Name() override;
    std::string Origin() override { return "AAX entry points"; }
    void Describe(std::ostream& out) override;

    bool Prepare(double sampleRate, int blockSize, bool doublePrecision, std::string& error) override;
    void Resume() override { resumed_ = instance_ != nullptr; }
    void Suspend() override { resumed_ = false; }
    bool Resumed() const override { return resumed_; }
    void Rewind() override;
    void SetRealtime(bool) override {}
    double SampleRate() const override { return sampleRate_; }
    int BlockSize() const override { return blockSize_; }
    int InputCount() const override { return channels_; }
    int OutputCount() const override { return channels_; }
    bool CanDouble() const override { return false; }
    bool Process(float** inputs, float** outputs, int frames) override;
    bool ProcessDouble(double**, double**, int) override { return false; }

    int ParamCount() override;
    std::string ParamName(int index) override;
    std::string ParamDisplay(int index) override;
    std::string ParamLabel(int) override { return {}; }
    double GetParameter(int index) override;
    bool SetParameter(int index, double normalized) override;
    bool SetParameterText(int index, const std::string& text) override
    {
        return SetParameterTextByDisplay(index, text);
    }

    bool GetState(bool bank, std::vector<std::uint8_t>& state, std::string& error) override;
    bool SetState(bool bank, const std::vector<std::uint8_t>& state, bool& accepted,
                  std::string& error) override;

private:
    AAXEffect() = default;
    // The parameter's ID ("" outside the list).
    std::string ParamId(int index);

    std::unique_ptr<AAXLibrary> library_;
    HostCollection collection_;
    IACFUnknown* definition_ = nullptr;
    const HostComponent* component_ = nullptr;
    std::unique_ptr<HostInstance> instance_;
    int channels_ = 2;
    double sampleRate_ = 0.0;
    int blockSize_ = 0;
    bool resumed_ = false;
};
