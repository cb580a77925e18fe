#pragma once
// A small LV2 host on lilv for the tests: loads the built bundle, maps URIDs, offers the
// block-length options and runs plug-in instances with their ports connected to buffers of
// its own.

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Lv2TestHost
{
public:
    // maxBlock: the bufsz:maxBlockLength option offered (0: no options feature).
    explicit Lv2TestHost(int maxBlock = 4096);
    ~Lv2TestHost();
    Lv2TestHost(const Lv2TestHost&) = delete;
    Lv2TestHost& operator=(const Lv2TestHost&) = delete;

    const LilvPlugin* Plugin(const char* uri) const;
    LilvWorld* World() { return world_; }
    LV2_URID_Map* Map() { return &map_; }
    LV2_URID Urid(const char* uri);
    const LV2_Feature* const* Features() const { return features_.data(); }

private:
    static LV2_URID MapProc(LV2_URID_Map_Handle handle, const char* uri);

    LilvWorld* world_ = nullptr;
    std::vector<std::string> uris_;
    LV2_URID_Map map_{};
    int32_t maxBlock_;
    std::vector<LV2_Options_Option> options_;
    LV2_Feature mapFeature_{};
    LV2_Feature optionsFeature_{};
    std::vector<const LV2_Feature*> features_;
};

// One instance with its ports: audio buffers of `frames` samples and one control value
// per parameter, starting at the Turtle defaults.
class Lv2TestInstance
{
public:
    static constexpr int kParams = 4; // Gain, Frequency, Amplitude, Mix
    enum Control
    {
        kGain,
        kFrequency,
        kAmplitude,
        kMix
    };

    Lv2TestInstance(Lv2TestHost& host, const char* uri, double rate = 48000.0);
    ~Lv2TestInstance();
    Lv2TestInstance(const Lv2TestInstance&) = delete;
    Lv2TestInstance& operator=(const Lv2TestInstance&) = delete;

    bool Ok() const { return instance_ != nullptr; }
    LilvInstance* Instance() { return instance_; }
    int Channels() const { return channels_; }
    float& ControlValue(int param) { return controls_[static_cast<std::size_t>(param)]; }
    // Runs input (one vector per channel) through the plug-in in blocks of the given sizes,
    // cycling through them; answers the outputs.
    std::vector<std::vector<float>> Process(const std::vector<std::vector<float>>& input,
                                            const std::vector<int>& blocks);

private:
    LilvInstance* instance_ = nullptr;
    int channels_ = 0;
    std::array<float, kParams> controls_{};
    std::vector<std::vector<float>> in_, out_;
};

// Deterministic test audio: channels x frames of a low sine plus noise, peak about 0.8.
std::vector<std::vector<float>> TestSignal(int channels, int frames, unsigned seed = 1);
