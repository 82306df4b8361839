#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

// Gives a test a fresh, empty user folder. On Linux the framework finds the
// user's application-data folder as ~/.config (unless ~/.config/user-dirs.dirs
// names another), and "~" follows HOME, so pointing HOME at a temporary folder
// moves the page-state file there too. HOME is restored afterwards.
class ScopedUserFolder
{
public:
    ScopedUserFolder()
        // A random name: several test runs may share the temporary folder.
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("tavro-home-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false))
    {
        if (const auto* previous = std::getenv ("HOME"))
            previousHome = previous;

        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedUserFolder()
    {
        if (previousHome.has_value())
            ::setenv ("HOME", previousHome->c_str(), 1);
        else
            ::unsetenv ("HOME");

        home.deleteRecursively();
    }

    const juce::File& getHome() const noexcept { return home; }

    // Where the page-state folder is expected for this home.
    juce::File getStateFolder() const { return home.getChildFile (".config").getChildFile ("TheTavro"); }

private:
    juce::File home;
    std::optional<std::string> previousHome;

    JUCE_DECLARE_NON_COPYABLE (ScopedUserFolder)
};
