// "FONT LICENCE" hands its address to the user's browser. The page must learn
// when there is none, and the host must not keep a defunct child afterwards.
#include "editor/BrowserLauncher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

using namespace tavro;

namespace
{
    // Points PATH at a folder of the test's own for as long as it lives.
    class ScopedPath
    {
    public:
        ScopedPath()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tavro-path-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false))
        {
            if (const auto* previous = std::getenv ("PATH"))
                previousPath = previous;

            folder.createDirectory();
            ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedPath()
        {
            if (previousPath.has_value())
                ::setenv ("PATH", previousPath->c_str(), 1);

            folder.deleteRecursively();
        }

        const juce::File folder;

    private:
        std::optional<std::string> previousPath;
    };

    // This process's children that have ended and were never collected.
    int defunctChildren()
    {
        int count = 0;

        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            // The fields after the command's closing bracket: state, then parent.
            const auto stat = entry.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false).trim();
            const auto fields = juce::StringArray::fromTokens (stat, " ", {});

            if (fields.size() > 1 && fields[0] == "Z" && fields[1].getIntValue() == static_cast<int> (getpid()))
                ++count;
        }

        return count;
    }
}

#if JUCE_LINUX
TEST (BrowserLauncher, SaysSoWhenNothingCanOpenTheAddress)
{
    const ScopedPath path;
    EXPECT_FALSE (launchInBrowser (juce::URL ("https://example.com/")));
}

TEST (BrowserLauncher, HandsTheAddressOverAndLeavesNoDefunctChild)
{
    const ScopedPath path;
    const auto received = path.folder.getChildFile ("received");
    const auto opener = path.folder.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + received.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const auto before = defunctChildren();
    EXPECT_TRUE (launchInBrowser (juce::URL ("https://example.com/licence?a=1&b=2")));

    for (int wait = 0; wait < 200 && ! received.existsAsFile(); ++wait)
        juce::Thread::sleep (10);

    juce::Thread::sleep (50);
    EXPECT_EQ (received.loadFileAsString(), "https://example.com/licence?a=1&b=2");
    EXPECT_EQ (defunctChildren(), before);
}
#endif
