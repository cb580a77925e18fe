// Grovane's description for AAX hosts and the factories it registers.

#include "effect/Grovane.h"
#include "formats/aax/AAXDescription.h"
#include "formats/aax/AAX_CEffectGUI_Plugin.h"

namespace
{

// The effect-parameters factory: one new Grovane, created under ProcessLock; the host
// receives its AAX_CPluginParameters part.
AAX_IEffectParameters* CreateEffectParameters()
{
    try
    {
        PlugLockGuard lock(ProcessLock::Get());
        Grovane* plug = new Grovane(nullptr);
        return plug->Parameters();
    }
    catch (...)
    {
        return nullptr;
    }
}

// The editor factory: one new editor object, which borrows the editor of the instance it
// is initialised with.
AAX_IEffectGUI* CreateEffectGUI()
{
    try
    {
        return CreateEffectGUIPlugin();
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace

const AAXEffectConstants& EffectDescription()
{
    static const AAXEffectConstants constants = {
        "Grovane\nGRV",
        "Tessaly\nTessaly\nTQX",
        "EQ",
        "1-1 2-2",
        "1NFE2NFE1AFE2AFE",
        0x54737961, // 'Tsya'
        0x4772766E, // 'Grvn'
        0x00010201,
        "com.tessaly.grovane",
        reinterpret_cast<AAX_ProcPtr>(&CreateEffectParameters),
        reinterpret_cast<AAX_ProcPtr>(&CreateEffectGUI),
    };
    return constants;
}
