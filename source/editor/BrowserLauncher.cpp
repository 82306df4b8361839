#include "BrowserLauncher.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace tavro
{
    namespace
    {
        // The desktop's own opener first, then the system's graphical browser.
        juce::File findOpener()
        {
            const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});

            for (const auto* name : { "xdg-open", "x-www-browser" })
                for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
                    if (folder.isNotEmpty())
                        if (const auto candidate = juce::File (folder).getChildFile (name);
                            candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                            return candidate;

            return {};
        }
    }

    bool launchInBrowser (const juce::URL& url)
    {
        const auto opener = findOpener();

        if (opener == juce::File())
            return false;

        // Everything the child needs is made before the fork: after it, only
        // calls that are safe in a forked copy of a threaded process are made.
        const juce::String program = opener.getFullPathName();
        const juce::String address = url.toString (true);
        char* const argv[] = { const_cast<char*> (program.toRawUTF8()), const_cast<char*> (address.toRawUTF8()), nullptr };

        const auto child = fork();

        if (child < 0)
            return false;

        if (child == 0)
        {
            // The grandchild runs the opener in a session of its own; the child
            // leaves at once, so the opener is adopted by the system and the host
            // has nothing left to collect later.
            if (fork() == 0)
            {
                setsid();
                execv (argv[0], argv);
            }

            _exit (0);
        }

        int status = 0;

        while (waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }

        return true;
    }
}
#else
namespace tavro
{
    bool launchInBrowser (const juce::URL& url)
    {
        return url.launchInDefaultBrowser();
    }
}
#endif
