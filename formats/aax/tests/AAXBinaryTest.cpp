// Grovane-AAX loaded as a host loads it and called through its seven exports only.

#include "tools/AAXHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Chunk ID the mono instance reports for chunk index 0; the description test checks the same value
// as render property 12.
constexpr uint32_t kGrvn = 0x4772766E;
// First three output samples of a freshly initialised stereo instance fed constant 1.0. They are
// compared after conversion to float, so the match must be exact in single precision.
constexpr double kFirstOutputs[] = {0.9961827502081985, 0.9885129290121634, 0.9807732305791512};

// One library is shared by the whole suite. Each test runs between a Startup and a Shutdown, and
// CanUnloadNow must read 0 at teardown, so every test has to release all library objects it
// creates.
class AAXBinary : public ::testing::Test
{
protected:
    // Opens the built binary once, from the GROVANE_AAX_PATH macro. The unique_ptr is released
    // into the raw static so the library lives across tests. The error string carries the reason
    // if opening fails.
    static void SetUpTestSuite()
    {
        std::string error;
        library = AAXLibrary::Open(GROVANE_AAX_PATH, error).release();
        ASSERT_NE(library, nullptr) << error;
    }
    // Deletes the shared library after the last test and resets the pointer.
    static void TearDownTestSuite()
    {
        delete library;
        library = nullptr;
    }
    // The null check lets every test fail on its own when suite setup could not open the library,
    // instead of dereferencing null.
    void SetUp() override
    {
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(library->Startup(), kAAXSuccess);
    }
    // A count of 0 here means the test left no library object alive. EXPECT rather than ASSERT
    // lets Shutdown still run after a leak.
    void TearDown() override
    {
        EXPECT_EQ(library->CanUnloadNow(), 0);
        EXPECT_EQ(library->Shutdown(), kAAXSuccess);
    }

    // Owned by the suite: set in SetUpTestSuite and deleted in TearDownTestSuite.
    static AAXLibrary* library;
};

AAXLibrary* AAXBinary::library = nullptr;

TEST_F(AAXBinary, FixedAnswersOfTheEntryPoints)
{
    uint64_t version = 0;
    // getSDKVersion fills one 64-bit value; its low and high 32-bit halves are checked separately
    // against fixed constants.
    ASSERT_EQ(library->getSDKVersion(&version), kAAXSuccess);
    EXPECT_EQ(uint32_t(version), 0x0061125Cu);
    EXPECT_EQ(uint32_t(version >> 32), 0x00000200u);
    // A null out pointer is rejected with kAAXErrorNullObject instead of being written.
    EXPECT_EQ(library->getSDKVersion(nullptr), kAAXErrorNullObject);

    // Seeded with a non-null sentinel, so the check below proves registerComponent overwrote it
    // with null.
    IACFUnknown* component = reinterpret_cast<IACFUnknown*>(1);
    EXPECT_EQ(library->registerComponent(nullptr, 0, &component), kAAXSuccess);
    EXPECT_EQ(component, nullptr);
    // Same sentinel idea: getClassFactory answers unimplemented but still clears its out pointer.
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(library->getClassFactory(nullptr, &kIIDUnknown, &kIIDUnknown, &factory),
              kAAXErrorUnimplemented);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(library->CanUnloadNow(), 0);
}

TEST_F(AAXBinary, RegistrationDescribesTheEffect)
{
    HostCollection collection;
    IACFUnknown* definition = nullptr;
    // Register goes through the host collection; the definition handed back is the collection's
    // own definition object.
    ASSERT_EQ(library->Register(collection, &definition), kAAXSuccess);
    EXPECT_EQ(definition, &collection.definition);
    EXPECT_EQ(collection.references, 0u); // the collection was released again
    const HostEffect* effect = collection.Effect();
    ASSERT_NE(effect, nullptr);
    // Names are recorded in the order the library adds them: the full name, then the short one.
    EXPECT_EQ(effect->names, (std::vector<std::string>{"Grovane", "GRV"}));
    EXPECT_EQ(effect->categories, std::vector<uint32_t>{0x0001});
    EXPECT_EQ(collection.makerNames, (std::vector<std::string>{"Tessaly", "Tessaly", "TQX"}));
    EXPECT_EQ(collection.versions, std::vector<uint32_t>{0x00010201});
    // One component per channel configuration. Index 0 has the one-channel stem format and index 1
    // the two-channel one, which is how the later tests pick mono and stereo.
    ASSERT_EQ(effect->components.size(), 2u);
    EXPECT_EQ(effect->components[0]->renderProperties->Value(kPropertyInputStemFormat), 0x00000001);
    EXPECT_EQ(effect->components[0]->renderProperties->Value(kPropertyOutputStemFormat), 0x00000001);
    EXPECT_EQ(effect->components[1]->renderProperties->Value(kPropertyInputStemFormat), 0x00010002);
    EXPECT_EQ(effect->components[1]->renderProperties->Value(kPropertyOutputStemFormat), 0x00010002);
    // Every component carries an AudioSuite plug-in ID, whatever its channel count.
    for (const HostComponent* c : effect->components)
        EXPECT_TRUE(c->renderProperties->Has(kPropertyPlugInIDAudioSuite));
    EXPECT_EQ(effect->components[1]->renderProperties->Value(kPropertyPlugInIDNative), 0x45464E32);
    EXPECT_EQ(effect->components[1]->renderProperties->Value(kPropertyPlugInIDAudioSuite), 0x45464132);
}

TEST_F(AAXBinary, RegistrationFailures)
{
    // A host unknown without a collection, or none.
    IACFUnknown* definition = reinterpret_cast<IACFUnknown*>(1);
    // A host unknown built around a null collection: registerPlugin finds no collection and
    // answers kAAXErrorNullObject, as it does for a null host.
    HostUnknown empty(nullptr);
    EXPECT_EQ(library->registerPlugin(&empty, &definition), kAAXErrorNullObject);
    EXPECT_EQ(library->registerPlugin(nullptr, &definition), kAAXErrorNullObject);
    // No effect descriptor.
    HostCollection noDescriptor;
    // The collection withholds the effect descriptor, so description cannot start.
    noDescriptor.giveDescriptor = false;
    EXPECT_EQ(library->Register(noDescriptor, &definition), kAAXErrorNullObject);
    // A plug-in definition that does not answer.
    HostCollection refusing;
    refusing.definition.answer = false;
    // Re-seeded with a sentinel to show a refusing definition leaves the out pointer null.
    definition = reinterpret_cast<IACFUnknown*>(1);
    EXPECT_EQ(library->Register(refusing, &definition), kAAXErrorNullObject);
    EXPECT_EQ(definition, nullptr);
    // A failing descriptor call: its result comes back.
    HostCollection failing;
    // Fails host call number 2, the category call in the description test's counting. Register
    // passes the injected code 0x10 back unchanged, and no effect is recorded.
    failing.plan.failAt = 2;
    failing.plan.code = 0x10;
    EXPECT_EQ(library->Register(failing, &definition), 0x10);
    EXPECT_TRUE(failing.effects.empty());
}

TEST_F(AAXBinary, RenderThroughTheRegisteredFactory)
{
    HostCollection collection;
    IACFUnknown* definition = nullptr;
    ASSERT_EQ(library->Register(collection, &definition), kAAXSuccess);
    // The effect belongs to the collection, which outlives both instances made from it here.
    const HostEffect& effect = *collection.Effect();
    std::vector<unsigned char> state;
    {
        // A stereo instance from component 1; while it lives, CanUnloadNow reports one library
        // object.
        HostInstance stereo(effect, *effect.components[1]);
        ASSERT_TRUE(stereo.Created());
        EXPECT_EQ(library->CanUnloadNow(), 1);
        ASSERT_EQ(stereo.Initialize(), kAAXSuccess);
        // 64 frames of constant 1.0 on both channels; the output buffers start zeroed.
        std::vector<float> inL(64, 1.0f), inR(64, 1.0f), outL(64), outR(64);
        float* in[] = {inL.data(), inR.data()};
        float* out[] = {outL.data(), outR.data()};
        stereo.Render(in, out, 64);
        // Only the first three samples are checked, and both channels must give identical values.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(outL[size_t(i)], static_cast<float>(kFirstOutputs[i])) << i;
            EXPECT_EQ(outR[size_t(i)], static_cast<float>(kFirstOutputs[i])) << i;
        }
        // Parameter IDs are strings: "2" is accepted, while "9" is rejected with
        // kAAXErrorInvalidParameterID.
        ASSERT_EQ(stereo.parameters->UpdateParameterNormalizedValue("2", 0.5, 0), kAAXSuccess);
        EXPECT_EQ(stereo.parameters->UpdateParameterNormalizedValue("9", 0.5, 0),
                  kAAXErrorInvalidParameterID);
        // State saved after parameter 2 was set to 0.5; the chunk is exactly 32 bytes.
        state = stereo.GetChunk();
        ASSERT_EQ(state.size(), 32u);
    }
    // Leaving the block destroyed the stereo instance, so the count is back to 0.
    EXPECT_EQ(library->CanUnloadNow(), 0);
    HostInstance mono(effect, *effect.components[0]);
    ASSERT_EQ(mono.Initialize(), kAAXSuccess);
    // Stereo state loads into a mono instance. Parameter 2 then reads back as 258.75Hz, the text
    // for the normalised 0.5 saved above.
    ASSERT_EQ(mono.SetChunk(state), kAAXSuccess);
    char text[32] = {};
    mono.parameters->GetParameterValueString("2", text, sizeof text);
    EXPECT_STREQ(text, "258.75Hz");
    // Outputs are pre-filled with 9.0, so a changed first sample shows Render wrote to the mono
    // output.
    std::vector<float> in0(8, 1.0f), out0(8, 9.0f), spare(8, 9.0f);
    float* in[] = {in0.data()};
    float* out[] = {out0.data()};
    mono.Render(in, out, 8);
    EXPECT_NE(out0[0], 9.0f);
    uint32_t id = 0;
    // Chunk index 0 maps to the chunk ID kGrvn.
    EXPECT_EQ(mono.parameters->GetChunkIDFromIndex(0, &id), kAAXSuccess);
    EXPECT_EQ(id, kGrvn);
}

// The editor object from factory 1, without a window: its size, a container with no
// native window, and the count of library objects while the host releases the two
// objects in either order.
TEST_F(AAXBinary, EditorObjectThroughTheRegisteredFactory)
{
    HostCollection collection;
    IACFUnknown* definition = nullptr;
    ASSERT_EQ(library->Register(collection, &definition), kAAXSuccess);
    const HostEffect& effect = *collection.Effect();
    {
        HostInstance instance(effect, *effect.components[1]);
        // The instance must be initialised before the editor object is made from it. With both
        // alive, CanUnloadNow counts 2.
        ASSERT_EQ(instance.Initialize(), kAAXSuccess);
        HostEditor editor(effect, instance);
        ASSERT_TRUE(editor.Created());
        EXPECT_EQ(library->CanUnloadNow(), 2);
        ASSERT_EQ(editor.Initialize(), kAAXSuccess);
        // The view size is only available after Initialize. Open with a null window and Close both
        // succeed without a window.
        const AAX_Point size = editor.ViewSize();
        EXPECT_EQ(size.horz, 224.0f);
        EXPECT_EQ(size.vert, 434.0f);
        EXPECT_EQ(editor.Open(nullptr), kAAXSuccess);
        EXPECT_EQ(editor.Close(), kAAXSuccess);
    }
    EXPECT_EQ(library->CanUnloadNow(), 0);

    // The instance released first: the initialised editor object keeps it until it goes.
    auto instance = std::make_unique<HostInstance>(effect, *effect.components[0]);
    ASSERT_EQ(instance->Initialize(), kAAXSuccess);
    auto editor = std::make_unique<HostEditor>(effect, *instance);
    ASSERT_EQ(editor->Initialize(), kAAXSuccess);
    // Releasing the instance first leaves the count at 2, and ViewSize still answers, because the
    // initialised editor keeps the instance alive.
    instance.reset();
    EXPECT_EQ(library->CanUnloadNow(), 2);
    EXPECT_EQ(editor->ViewSize().horz, 224.0f);
    // Releasing the editor lets both objects go.
    editor.reset();
    EXPECT_EQ(library->CanUnloadNow(), 0);
}

} // namespace
