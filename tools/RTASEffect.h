#pragma once
// An RTAS instance behind the format-neutral interface: the library opened through its
// entry routines (tools/RTASHost), the effect type of the wanted channel layout, and a
// process of that type made when the sample rate and the largest block are known
// (Prepare), as the RTAS host's engine sets them before it creates processes. Every
// control but the master bypass is a parameter, in control order; values are the
// controls' own positions scaled to 0..1, and their texts the controls' numbers. There is
// no 64-bit path. A second Prepare makes a new process and carries the state chunk over.
// The editor is the process's view, given a window of the host's as its port.

#include "tools/PreparedInstanceEffect.h"
#include "tools/RTASHost.h"

class RTASEffect final : public PreparedInstanceEffect
{
public:
    static std::vector<const char*> EntryNames();
    // Loads the library and checks its entry routines and host libraries; none with the
    // reason in error. channels (1 or 2) chooses the effect type at Prepare.
    static std::unique_ptr<RTASEffect> Load(const std::string& path, int channels, std::string& error);
    // The process first, then the group (WinPlugInClose) and the library.
    ~RTASEffect() override;

    PluginFormat Format() const override { return PluginFormat::Rtas; }
    std::string Name() override;
    std::string Origin() override { return "RTAS entry routines"; }
    void Describe(std::ostream& out) override;

    bool Prepare(double sampleRate, int blockSize, bool doublePrecision, std::string& error) override;
    void Rewind() override {}
    bool Process(float** inputs, float** outputs, int frames) override;

    int ParamCount() override { return static_cast<int>(controls_.size()); }
    std::string ParamName(int index) override;
    std::string ParamDisplay(int index) override;
    double GetParameter(int index) override;
    bool SetParameter(int index, double normalized) override;
    void SetParameterUnchecked(int index, double value) override;
    // The records the library fills with names: the group's, each type's, a control's.
    std::vector<HostTextWrite> TextWrites(int parameter) override;
    const void* ModuleAddress() override { return library_->EntryAddress(); }

    bool HasEditor() override;
    bool EditorSize(int& width, int& height) override;
    bool OpenEditor(void* parent, std::string& error) override;
    void EditorIdle() override {}
    void CloseEditor() override;

    void SetEditObserver(EditObserver observer) override;

    bool GetState(bool bank, std::vector<std::uint8_t>& state, std::string& error) override;
    bool SetState(bool bank, const std::vector<std::uint8_t>& state, bool& accepted,
                  std::string& error) override;

private:
    explicit RTASEffect(int channels) : PreparedInstanceEffect(channels) {}
    bool HasInstance() const override { return process_ != nullptr; }
    // Makes the process and reads its controls.
    bool CreateProcess(std::string& error);
    void DeleteProcess();
    // The control behind parameter index, freshly described; false outside the list.
    bool Control(int index, RtasControlInfo& info);

    std::unique_ptr<RTASLibrary> library_;
    int typeIndex_ = -1;
    RtasProcessRef process_ = nullptr;
    // The view made for the editor: deleted after its process, as the host does.
    RtasViewRef view_ = nullptr;
    bool viewOpen_ = false;
    std::vector<int32_t> controls_; // control indices (from 1) of the parameters
    // The observer and what it needs to turn a note into an edit, read on the thread
    // the plug-in notifies from; set while no editor is open.
    EditObserver editObserver_;
    std::vector<RtasControlInfo> controlInfo_; // by parameter index, as described at creation
    static void Notified(void* context, int32_t note, int32_t controlIndex, int32_t value);
    void ConnectEditObserver();
    int32_t chunkId_ = 0;
};
