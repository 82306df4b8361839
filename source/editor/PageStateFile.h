#pragma once

#include <juce_core/juce_core.h>

// The page's own settings live in one file per user account, shared by every
// instance of the plug-in: the last write wins. The native side stores the
// text as it comes and never reads meaning into it.
namespace NativeFunctions
{
    using Args = juce::Array<juce::var>;

    // Where the file lives: the user's application-data folder, as the
    // environment names it at the time of the call.
    juce::File pageStateFile();

    // "persistJsState": writes the first argument's text into the file.
    juce::var persistJsState (const Args&, const juce::File& file);

    // "loadJsState": the file's text, or the empty text when there is none.
    juce::var loadJsState (const Args&, const juce::File& file);
}
