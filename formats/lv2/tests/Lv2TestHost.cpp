/*
 * Builds a lilv world on the built bundle, and the feature list handed to each plug-in, then
 * drives single plug-in instances for the tests. Lv2TestHost owns the world, a URID table whose
 * ids are positions in a string list, and a null-terminated feature array. That array holds the
 * map feature and, when maxBlock is positive, an options feature; Lv2TestInstance passes it at
 * instantiation. An instance connects its control ports once to its own array and reconnects the
 * audio ports to per-block buffers on each Process call. TestSignal supplies seeded input.
 */
#include "formats/lv2/tests/Lv2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <algorithm>
#include <cmath>
#include <random>

Lv2TestHost::Lv2TestHost(int maxBlock) : maxBlock_(maxBlock)
{
    world_ = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, GROVANE_LV2_BUNDLE "/");
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
    // The map callback gets the host itself as handle, so MapProc reaches uris_ through it.
    map_.handle = this;
    map_.map = MapProc;
    mapFeature_ = {LV2_URID__map, &map_};
    features_.push_back(&mapFeature_);
    if (maxBlock > 0)
    {
        const LV2_URID intType = Urid(LV2_ATOM__Int);
        // The option points at the member maxBlock_, not at the parameter, so the value stays
        // readable after the constructor returns.
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, Urid(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                            intType, &maxBlock_});
        // An all-zero entry ends the options list.
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        // data() is taken only once both entries are in, since a later push_back could move the
        // array.
        optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
        features_.push_back(&optionsFeature_);
    }
    // Null terminator of the feature array handed to lilv_plugin_instantiate.
    features_.push_back(nullptr);
}

Lv2TestHost::~Lv2TestHost()
{
    lilv_world_free(world_);
}

const LilvPlugin* Lv2TestHost::Plugin(const char* uri) const
{
    LilvNode* node = lilv_new_uri(world_, uri);
    // The plug-in belongs to the world and is null when the world knows no plug-in with that URI.
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return plugin;
}

LV2_URID Lv2TestHost::Urid(const char* uri)
{
    return MapProc(this, uri);
}

LV2_URID Lv2TestHost::MapProc(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& uris = static_cast<Lv2TestHost*>(handle)->uris_;
    // Linear search; ids are 1-based positions in uris_, so 0 is never handed out: a first new URI
    // maps to 1, a second to 2, the first again to 1.
    const auto it = std::find(uris.begin(), uris.end(), uri);
    if (it != uris.end())
        return static_cast<LV2_URID>(it - uris.begin() + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

Lv2TestInstance::Lv2TestInstance(Lv2TestHost& host, const char* uri, double rate)
{
    const LilvPlugin* plugin = host.Plugin(uri);
    // On failure instance_ stays null and channels_ stays 0, which Ok() reports.
    if (!plugin)
        return;
    instance_ = lilv_plugin_instantiate(plugin, rate, host.Features());
    if (!instance_)
        return;
    // Audio ports first, then one control per parameter (the adapter's layout).
    const int ports = static_cast<int>(lilv_plugin_get_num_ports(plugin));
    // Example: 8 ports with kParams 4 give 2 channels, inputs at ports 0-1, outputs at 2-3,
    // controls at 4-7.
    channels_ = (ports - kParams) / 2;
    std::vector<float> mins(static_cast<std::size_t>(ports)), maxs(mins.size()), defaults(mins.size());
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());
    for (int i = 0; i < kParams; ++i)
    {
        // Defaults are indexed by port number; the controls are connected once, to a member array
        // whose address stays fixed because the class cannot be copied.
        controls_[static_cast<std::size_t>(i)] = defaults[static_cast<std::size_t>(2 * channels_ + i)];
        lilv_instance_connect_port(instance_, static_cast<uint32_t>(2 * channels_ + i),
                                   &controls_[static_cast<std::size_t>(i)]);
    }
    in_.resize(static_cast<std::size_t>(channels_));
    out_.resize(static_cast<std::size_t>(channels_));
    lilv_instance_activate(instance_);
}

Lv2TestInstance::~Lv2TestInstance()
{
    if (instance_)
    {
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
}

std::vector<std::vector<float>> Lv2TestInstance::Process(const std::vector<std::vector<float>>& input,
                                                         const std::vector<int>& blocks)
{
    const std::size_t frames = input.empty() ? 0 : input[0].size();
    std::vector<std::vector<float>> result(static_cast<std::size_t>(channels_), std::vector<float>(frames));
    std::size_t done = 0;
    // Block sizes repeat: 300 frames with blocks {128} run 128, 128, then the last 44.
    for (std::size_t b = 0; done < frames; ++b)
    {
        const std::size_t n = std::min(frames - done, static_cast<std::size_t>(blocks[b % blocks.size()]));
        // Fresh buffers of exactly n frames, so that reading or writing past the block shows
        // up under the address sanitizer.
        for (int c = 0; c < channels_; ++c)
        {
            const auto cc = static_cast<std::size_t>(c);
            in_[cc].assign(input[cc].begin() + static_cast<long>(done),
                           input[cc].begin() + static_cast<long>(done + n));
            out_[cc].assign(n, 0.0f);
            // Ports are connected again each block because assign may move the buffers' data.
            lilv_instance_connect_port(instance_, static_cast<uint32_t>(c), in_[cc].data());
            lilv_instance_connect_port(instance_, static_cast<uint32_t>(channels_ + c), out_[cc].data());
        }
        lilv_instance_run(instance_, static_cast<uint32_t>(n));
        for (int c = 0; c < channels_; ++c)
            std::copy(out_[static_cast<std::size_t>(c)].begin(), out_[static_cast<std::size_t>(c)].end(),
                      result[static_cast<std::size_t>(c)].begin() + static_cast<long>(done));
        done += n;
    }
    return result;
}

// The same seed gives the same noise on a given standard library; channel c's sine advances (c +
// 1) times as fast as channel 0's.
std::vector<std::vector<float>> TestSignal(int channels, int frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<std::vector<float>> signal(static_cast<std::size_t>(channels),
                                           std::vector<float>(static_cast<std::size_t>(frames)));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            signal[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                0.5f * static_cast<float>(std::sin(0.0131 * i * (c + 1))) + noise(random);
    return signal;
}
