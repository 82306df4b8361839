#include "NativeFunctions.h"

namespace tavro
{
    juce::File NativeFunctions::pageStateFile()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("TheTavro")
            .getChildFile ("state.json");
    }

    juce::var NativeFunctions::persistJsState (const Args& args, const juce::File& file)
    {
        if (args.isEmpty())
            return {};

        const auto text = args[0].toString();

        // A failed write is dropped: replaceWithText writes a hidden temporary file
        // and swaps it in whole, so the old text survives any failure.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);

        return {};
    }

    juce::var NativeFunctions::loadJsState (const Args&, const juce::File& file)
    {
        // loadFileAsString already gives the empty text for a file that cannot be
        // opened; a missing file or a folder in its place gives it too.
        return file.existsAsFile() ? file.loadFileAsString() : juce::String();
    }
}
