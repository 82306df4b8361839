#pragma once

#include <juce_core/juce_core.h>

namespace tavro
{
    // The page's own settings live in one file per user account, shared by every
    // instance of the plug-in: the last write wins. The native side stores the
    // text as it comes and never reads meaning into it ("persistJsState" and
    // "loadJsState" in NativeFunctions.h).
    namespace NativeFunctions
    {
        // Where the file lives: the user's application-data folder, as the
        // environment names it at the time of the call.
        juce::File pageStateFile();
    }
}
