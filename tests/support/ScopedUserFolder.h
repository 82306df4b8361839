#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tavro
{
    // Points an environment variable that names a folder (HOME, TMPDIR) at a
    // fresh, empty folder of its own while it lives; then restores the variable
    // and removes the folder.
    class ScopedFolderVariable
    {
    public:
        ScopedFolderVariable (const char* variableName, const juce::String& prefix)
            // A random name: several test runs may share the temporary folder.
            : variable (variableName),
              folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile (prefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false))
        {
            if (const auto* previous = std::getenv (variable))
                previousValue = previous;

            folder.createDirectory();
            ::setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedFolderVariable()
        {
            if (previousValue.has_value())
                ::setenv (variable, previousValue->c_str(), 1);
            else
                ::unsetenv (variable);

            folder.deleteRecursively();
        }

        const juce::File& getFolder() const noexcept { return folder; }

    private:
        const char* variable;
        juce::File folder;
        std::optional<std::string> previousValue;

        JUCE_DECLARE_NON_COPYABLE (ScopedFolderVariable)
    };

    // Gives a test a fresh, empty user folder. On Linux the framework finds the
    // user's application-data folder as ~/.config (unless ~/.config/user-dirs.dirs
    // names another), and "~" follows HOME, so pointing HOME at a temporary folder
    // moves the page-state file there too. HOME is restored afterwards.
    class ScopedUserFolder
    {
    public:
        const juce::File& getHome() const noexcept { return home.getFolder(); }

        // Where the page-state folder is expected for this home.
        juce::File getStateFolder() const { return getHome().getChildFile (".config").getChildFile ("TheTavro"); }

    private:
        ScopedFolderVariable home { "HOME", "tavro-home-" };
    };
}
