// Feeds arbitrary bytes to the LV2 state restore as a host's saved state would hand them
// over. The first byte asks for a new instance (see WantsNewInstance; otherwise one
// instance serves every input, brought back to the state it had when new, which must then
// save the same bytes). The second picks what the host answers for the plug-in's key (0:
// the bytes as an atom:Chunk, 1: the bytes under another type, 2: nothing); the rest are
// the value.
// A refused restore must leave the saved state as it was; an accepted one must leave every
// parameter a finite value within its range, and a save must give one double per parameter.
// Aborts otherwise.
#include "effect/Grovane.h"
#include "fuzz/FuzzBytes.h"

#include <lv2/atom/atom.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

void Fail(const char* what, int index)
{
    std::fprintf(stderr, "lv2_state_fuzz: %s (%d)\n", what, index);
    std::abort();
}

struct UridMap
{
    std::vector<std::string> uris;
    static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& uris = static_cast<UridMap*>(handle)->uris;
        for (std::size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
};

struct Value
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    LV2_URID key = 0, type = 0;
    bool present = false;
    std::vector<uint8_t> saved;

    static const void* Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                uint32_t* flags)
    {
        const auto* v = static_cast<const Value*>(handle);
        if (!v->present || key != v->key)
            return nullptr;
        *size = v->size;
        *type = v->type;
        *flags = LV2_STATE_IS_POD;
        return v->size ? v->data : static_cast<const void*>("");
    }
    static LV2_State_Status Store(LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t,
                                  uint32_t)
    {
        auto* v = static_cast<Value*>(handle);
        v->saved.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        return LV2_STATE_SUCCESS;
    }
};

std::vector<uint8_t> Save(Grovane& plug, Value& value)
{
    value.saved.clear();
    if (plug.SaveState(Value::Store, &value) != LV2_STATE_SUCCESS)
        Fail("save failed", 0);
    if (value.saved.size() != static_cast<size_t>(plug.ParamCount()) * sizeof(double))
        Fail("saved state is not one double per parameter", static_cast<int>(value.saved.size()));
    return value.saved;
}

class Instance
{
public:
    Instance()
    {
        mapFeature_ = {LV2_URID__map, &map_};
        features_[0] = &mapFeature_;
        Open();
    }
    Grovane& Plug() { return *plug_; }
    LV2_URID_Map& Map() { return map_; }
    void Renew() { Open(); }
    void Reset()
    {
        Value value;
        if (Save(*plug_, value) == pristine_)
            return;
        value.key = map_.map(map_.handle, kLv2StateKeyUri);
        value.type = map_.map(map_.handle, LV2_ATOM__Chunk);
        value.present = true;
        value.data = pristine_.data();
        value.size = pristine_.size();
        if (plug_->RestoreState(Value::Retrieve, &value) != LV2_STATE_SUCCESS ||
            Save(*plug_, value) != pristine_)
            Fail("the state a new instance saves does not restore it", 0);
    }

private:
    void Open()
    {
        plug_.reset();
        Lv2HostSetup setup;
        setup.features = features_;
        plug_ = std::make_unique<Grovane>(&setup);
        Value value;
        pristine_ = Save(*plug_, value);
    }
    UridMap uridMap_;
    LV2_URID_Map map_{&uridMap_, UridMap::Map};
    LV2_Feature mapFeature_{};
    const LV2_Feature* features_[2] = {nullptr, nullptr};
    std::unique_ptr<Grovane> plug_;
    std::vector<uint8_t> pristine_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 16))
        return 0;
    static Instance instance;
    FuzzBytes in(data, size);
    in.Prepare(instance);
    Grovane& plug = instance.Plug();
    LV2_URID_Map& map = instance.Map();
    const uint8_t kind = data[1];
    Value value;
    value.key = map.map(map.handle, kLv2StateKeyUri);
    value.type = map.map(map.handle, kind == 1 ? LV2_ATOM__String : LV2_ATOM__Chunk);
    value.present = kind != 2;
    value.data = data + 2;
    value.size = size - 2;
    const std::vector<uint8_t> before = Save(plug, value);
    const LV2_State_Status status = plug.RestoreState(Value::Retrieve, &value);
    const std::vector<uint8_t> after = Save(plug, value);
    if (status != LV2_STATE_SUCCESS && after != before)
        Fail("a refused restore changed the state", status);
    for (int i = 0; i < plug.ParamCount(); ++i)
    {
        const PluginParam* p = plug.ParamAt(i);
        if (!std::isfinite(p->Value()) || p->Value() < p->Min() || p->Value() > p->Max())
            Fail("parameter not a finite value within its range", i);
    }
    return 0;
}
