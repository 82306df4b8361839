// The bundle's factory read directly through the VST3 interfaces, byte by
// byte where identifiers are concerned.
#include "HostedTavro.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>

#include <array>
#include <cstring>

using namespace tavro;

namespace
{
    using namespace Steinberg;

    // The module's shared object inside the bundle, for this machine's architecture.
    juce::File moduleFile()
    {
        // The architecture folder is fixed to x86_64-linux and the shared object takes the
        // bundle's name without its extension, so a bundle named X.vst3 yields
        // Contents/x86_64-linux/X.so.
        const juce::File bundle (HostedTavro::bundlePath());
        return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    }

    // Every expected class id in these tests is the eight given bytes followed by the same
    // eight-character tail; memcpy copies exactly eight characters, so the literal's terminator is
    // left out.
    std::array<uint8, 16> cid (std::array<uint8, 8> head)
    {
        std::array<uint8, 16> id {};
        std::memcpy (id.data(), head.data(), 8);
        std::memcpy (id.data() + 8, "ZmblTvRo", 8);
        return id;
    }

    // Copying the TUID into std::array lets EXPECT_EQ compare the contents and print every byte on
    // failure, where two raw arrays would only be compared as pointers.
    std::array<uint8, 16> bytesOf (const TUID id)
    {
        std::array<uint8, 16> bytes {};
        std::memcpy (bytes.data(), id, 16);
        return bytes;
    }

    // Each test loads the module afresh: SetUp opens it, enters it and fetches the factory and its
    // IPluginFactory3 view, and TearDown undoes whatever of that succeeded, in reverse order.
    class Factory : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (moduleFile().existsAsFile()) << moduleFile().getFullPathName();
            // RTLD_NOW resolves every symbol at load, so an unresolved reference fails here with
            // dlerror's message rather than during a test.
            handle = dlopen (moduleFile().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE (handle, nullptr) << dlerror();

            using Entry = bool (*) (void*);
            using GetFactory = IPluginFactory* (*) ();
            auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
            auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
            ASSERT_NE (entry, nullptr);
            ASSERT_NE (getFactory, nullptr);
            // ModuleExit is checked before entering, so TearDown can call it unchecked once
            // entered is set.
            ASSERT_NE (dlsym (handle, "ModuleExit"), nullptr);
            ASSERT_TRUE (entry (handle));
            // Set only after a successful entry, so a failed entry never leads to a ModuleExit
            // call.
            entered = true;

            factory = getFactory();
            ASSERT_NE (factory, nullptr);
            // A failed ASSERT leaves later members null, and TearDown checks each one for null.
            // factory3 holds its own reference from queryInterface, so it is released separately
            // from factory.
            ASSERT_EQ (factory->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&factory3)), kResultOk);
        }

        void TearDown() override
        {
            // Both interfaces are released before ModuleExit, and ModuleExit runs before dlclose,
            // because the factory's code lives inside the loaded module.
            if (factory3 != nullptr)
                factory3->release();
            if (factory != nullptr)
                factory->release();
            if (entered)
                reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"))();
            if (handle != nullptr)
                dlclose (handle);
        }

        void* handle = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
        IPluginFactory3* factory3 = nullptr;
    };
} // namespace

TEST_F (Factory, ReportsTheVendor)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Zembrolin");
    // The flags must be exactly kUnicode, with no other bit set.
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

TEST_F (Factory, OffersComponentAndControllerFirstThenTheCompatibilityClass)
{
    struct Row
    {
        const char* category;
        std::array<uint8, 16> id;
        const char* subCategories;
    };
    const Row rows[] {
        { "Audio Module Class", cid ({ 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB }), "Fx|Reverb" },
        { "Component Controller Class", cid ({ 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD }), "Fx|Reverb" },
        // JUCE 8.0.6's wrapper adds this third class after the two.
        { "Plugin Compatibility Class", cid ({ 0xAB, 0xCD, 0xEF, 0x01, 0xC0, 0xDE, 0xF0, 0x0D }), "" },
    };

    // The count is asserted first, so rows[i] below stays in bounds.
    ASSERT_EQ (factory->countClasses(), (int32) std::size (rows));

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.category);

        PClassInfo2 info {};
        // getClassInfo2 carries the version, SDK version and subcategories that plain PClassInfo
        // has no fields for.
        ASSERT_EQ (factory3->getClassInfo2 (i, &info), kResultOk);
        EXPECT_EQ (bytesOf (info.cid), row.id);
        EXPECT_STREQ (info.category, row.category);
        EXPECT_STREQ (info.name, "The Tavro");
        EXPECT_STREQ (info.vendor, "Zembrolin");
        EXPECT_STREQ (info.version, "0.1.0");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.12");
        EXPECT_STREQ (info.subCategories, row.subCategories);
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info.classFlags, 0u);

        PClassInfoW wide {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &wide), kResultOk);
        EXPECT_EQ (bytesOf (wide.cid), row.id);
        // The wide name is UTF-16, so it is converted through juce::String before being compared
        // with a narrow literal.
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (wide.name))),
                   "The Tavro");
    }
}

TEST_F (Factory, ComponentAnswersTheSharedProcessorInterface)
{
    PClassInfo info {};
    // Index 0 is the component class, in the order the previous test checks.
    ASSERT_EQ (factory->getClassInfo (0, &info), kResultOk);

    Vst::IComponent* component = nullptr;
    ASSERT_EQ (factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)), kResultOk);
    ASSERT_NE (component, nullptr);

    // The interface through which JUCE's controller reaches the processor.
    const auto processorIid = cid ({ 0x01, 0x01, 0xAB, 0xAB, 0xAB, 0xCD, 0xEF, 0x01 });
    TUID iid {};
    std::memcpy (iid, processorIid.data(), 16);

    FUnknown* shared = nullptr;
    // EXPECT rather than ASSERT, so the controller check below still runs if this query fails; a
    // returned interface holds a reference, which is dropped at once.
    EXPECT_EQ (component->queryInterface (iid, reinterpret_cast<void**> (&shared)), kResultOk);
    if (shared != nullptr)
        shared->release();

    PClassInfo controllerInfo {};
    ASSERT_EQ (factory->getClassInfo (1, &controllerInfo), kResultOk);
    TUID controllerId {};
    EXPECT_EQ (component->getControllerClassId (controllerId), kResultOk);
    // The component must name the factory's second class, index 1, as its controller.
    EXPECT_EQ (bytesOf (controllerId), bytesOf (controllerInfo.cid));

    component->release();
}
