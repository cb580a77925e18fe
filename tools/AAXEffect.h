#pragma once
// An AAX instance behind the format-neutral interface: the library registered into this
// host's collection (tools/AAXHost), the component of the wanted channel layout, and an
// instance made through the registered factory when the sample rate is known (Prepare),
// as an AAX host gives the rate at creation. Rendering fills the component's render
// context as the host does; there is no 64-bit path. A second Prepare at another rate
// makes a new instance and carries the state chunk over. The editor object comes from
// the second registered factory, its view in a window of the host's.

#include "tools/AAXHost.h"
#include "tools/PreparedInstanceEffect.h"

class AAXEffect final : public PreparedInstanceEffect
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
    void Rewind() override;
    bool Process(float** inputs, float** outputs, int frames) override;

    int ParamCount() override;
    std::string ParamName(int index) override;
    std::string ParamDisplay(int index) override;
    double GetParameter(int index) override;
    bool SetParameter(int index, double normalized) override;
    void SetParameterUnchecked(int index, double value) override;
    bool HostKeeps(int index) override { return ParamId(index) == kMasterBypassID; }
    // A parameter's ID, name and value text, into areas of 64 bytes and of 5 (a host's
    // short field, where the text must be cut and still ended).
    std::vector<HostTextWrite> TextWrites(int parameter) override;
    const void* ModuleAddress() override { return reinterpret_cast<const void*>(library_->startup); }

    bool HasEditor() override;
    bool EditorSize(int& width, int& height) override;
    bool OpenEditor(void* parent, std::string& error) override;
    void EditorIdle() override;
    void CloseEditor() override { editor_.reset(); }

    void SetEditObserver(EditObserver observer) override;

    bool GetState(bool bank, std::vector<std::uint8_t>& state, std::string& error) override;
    bool SetState(bool bank, const std::vector<std::uint8_t>& state, bool& accepted,
                  std::string& error) override;

private:
    explicit AAXEffect(int channels) : PreparedInstanceEffect(channels) {}
    bool HasInstance() const override { return instance_ != nullptr; }
    // The parameter's ID ("" outside the list).
    std::string ParamId(int index);

    std::unique_ptr<AAXLibrary> library_;
    HostCollection collection_;
    IACFUnknown* definition_ = nullptr;
    const HostComponent* component_ = nullptr;
    std::unique_ptr<HostInstance> instance_;
    // The editor object, made through the registered factory when first asked for; it
    // goes before the instance it shows.
    std::unique_ptr<HostEditor> editor_;
    EditObserver editObserver_;
    // Hands the instance's automation delegate the observer, with IDs turned into indices.
    void ConnectEditObserver();
    // Makes the editor object and initialises it with the instance; false with the reason.
    bool MakeEditor(std::string& error);
};
