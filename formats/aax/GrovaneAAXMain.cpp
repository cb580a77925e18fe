// The entry points of the Grovane AAX library. On 32-bit Windows the export names carry the stdcall
// decoration
// ("_ACFRegisterPlugin@8"...), given by GrovaneAAX.def; elsewhere they are plain C names.

#include "formats/aax/AAXDescription.h"
#include "formats/aax/library/CACFUnknown.h"

#if defined(_WIN32)
#define GROVANE_AAX_EXPORT
#else
// On non-Windows builds the exports get default visibility, so the host can find them by name even
// when the rest of the library's symbols are hidden.
#define GROVANE_AAX_EXPORT __attribute__((visibility("default")))
#endif

namespace
{

// The host's collection, asked of the host unknown for the length of one registration.
class CollectionRef
{
public:
    // A missing host, or one without the collection interface, leaves collection_ null, and
    // ACFRegisterPlugin then answers kAAXErrorNullObject.
    explicit CollectionRef(IACFUnknown* host)
    {
        void* out = nullptr;
        if (host && host->QueryInterface(kIIDCollection, &out) == kAAXSuccess)
            collection_ = static_cast<AAX_ICollection*>(out);
    }
    // Drops the reference QueryInterface added on every way out of ACFRegisterPlugin, including a
    // thrown exception.
    ~CollectionRef()
    {
        if (collection_)
            collection_->Release();
    }
    CollectionRef(const CollectionRef&) = delete;
    CollectionRef& operator=(const CollectionRef&) = delete;
    AAX_ICollection* Get() const { return collection_; }

private:
    AAX_ICollection* collection_ = nullptr;
};

} // namespace

// C linkage keeps the names unmangled, so they match the export names the host looks up.
extern "C"
{
    GROVANE_AAX_EXPORT AAX_Result ACF_CALL ACFRegisterPlugin(IACFUnknown* hostUnknown,
                                                             IACFUnknown** definition)
    {
        // An exception must not cross into the host's C call, so each export catches everything
        // and answers an error code instead.
        try
        {
            CollectionRef collection(hostUnknown);
            if (!collection.Get() || !definition)
                return kAAXErrorNullObject;
            // The effect is described into the collection first; the plug-in definition is asked
            // for only once that has succeeded.
            AAX_Result result = DescribeEffect(collection.Get(), EffectDescription());
            if (result != kAAXSuccess)
                return result;
            *definition = nullptr;
            // *definition was cleared just above, so each failure from here on leaves the caller
            // holding none.
            IACFUnknown* plugin = collection.Get()->PluginDefinition();
            void* out = nullptr;
            // The reference that QueryInterface added is passed on to the caller through
            // *definition and is not released here.
            if (!plugin || plugin->QueryInterface(kIIDPluginDefinition, &out) != kAAXSuccess || !out)
                return kAAXErrorNullObject;
            *definition = static_cast<IACFUnknown*>(out);
            return kAAXSuccess;
        }
        catch (...)
        {
            return kACFErrorUnexpected;
        }
    }

    // No components are registered: the out argument, when given, is set to none, and the call
    // still succeeds.
    GROVANE_AAX_EXPORT AAX_Result ACF_CALL ACFRegisterComponent(IACFUnknown*, uint32_t,
                                                                IACFUnknown** component)
    {
        try
        {
            if (component)
                *component = nullptr;
            return kAAXSuccess;
        }
        catch (...)
        {
            return kACFErrorUnexpected;
        }
    }

    // No class factory is offered; the factories reach the host only as procedure pointers in the
    // effect's description.
    GROVANE_AAX_EXPORT AAX_Result ACF_CALL ACFGetClassFactory(IACFUnknown*, const AAX_GUID*, const AAX_GUID*,
                                                              void** factory)
    {
        try
        {
            if (factory)
                *factory = nullptr;
            return kAAXErrorUnimplemented;
        }
        catch (...)
        {
            return kACFErrorUnexpected;
        }
    }

    GROVANE_AAX_EXPORT AAX_Result ACF_CALL ACFCanUnloadNow(IACFUnknown*)
    {
        try
        {
            return CACFUnknown::LiveObjects();
        }
        catch (...)
        {
            return kACFErrorUnexpected;
        }
    }

    GROVANE_AAX_EXPORT AAX_Result ACF_CALL ACFStartup(IACFUnknown* hostUnknown)
    {
        try
        {
            // Kept through CACFUnknown until ACFShutdown passes none.
            CACFUnknown::SetHostUnknown(hostUnknown);
            return kAAXSuccess;
        }
        catch (...)
        {
            return kACFErrorUnexpected;
        }
    }

    GROVANE_AAX_EXPORT AAX_Result ACF_CALL ACFShutdown(IACFUnknown*)
    {
        try
        {
            CACFUnknown::SetHostUnknown(nullptr);
            return kAAXSuccess;
        }
        catch (...)
        {
            return kACFErrorUnexpected;
        }
    }

    GROVANE_AAX_EXPORT AAX_Result ACF_CALL ACFGetSDKVersion(uint64_t* version)
    {
        try
        {
            // A null out pointer is refused before anything is written.
            if (!version)
                return kAAXErrorNullObject;
            *version = (uint64_t{0x00000200} << 32) | 0x0061125Cu;
            return kAAXSuccess;
        }
        catch (...)
        {
            return kACFErrorUnexpected;
        }
    }
}
