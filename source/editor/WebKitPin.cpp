#include "WebKitPin.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace tavro
{
    void pinWebKitLibraries()
    {
#if JUCE_LINUX
        // Once per process. The handles are never closed: RTLD_NODELETE keeps the
        // libraries mapped even after every other handle to them is gone. A
        // missing library is not an error here; JUCE reports it in its own way.
        static const bool pinned = [] {
            for (const auto* name : { "libjavascriptcoregtk-4.1.so.0", "libwebkit2gtk-4.1.so.0" })
                dlopen (name, RTLD_LAZY | RTLD_NODELETE);

            return true;
        }();

        juce::ignoreUnused (pinned);
#endif
    }
}
