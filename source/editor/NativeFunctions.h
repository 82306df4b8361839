#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class TavroReverb;

// The bodies of the page's native functions. Each takes the page's argument
// array and returns the answer its completion gets, so the editor only adapts
// them to the web view and tests can call them without one. Arguments come
// from script and are treated as untrusted: any type or size is absorbed.
namespace NativeFunctions
{
    using Args = juce::Array<juce::var>;

    // Host parameters and rooms.
    juce::var setParam (juce::AudioProcessorValueTreeState&, const Args&);
    juce::var selectRoom (juce::AudioProcessorValueTreeState&, const Args&);
    juce::var stepRoom (juce::AudioProcessorValueTreeState&, const Args&);
    juce::var toggleBypass (juce::AudioProcessorValueTreeState&, const Args&);
    juce::var loadPreset (juce::AudioProcessorValueTreeState&, const Args&);
    juce::var setGarnish (juce::AudioProcessorValueTreeState&, const Args&);
    juce::var getAllParams (juce::AudioProcessorValueTreeState&, const Args&);

    // Engine switches the host never sees.
    juce::var setAlgorithm (TavroReverb&, const Args&);
    juce::var setFlanger (TavroReverb&, const Args&);
    juce::var setHyper (TavroReverb&, const Args&);

    // Utilities.
    juce::var tapTempo (const Args&);
    using UrlLauncher = std::function<bool (const juce::URL&)>;
    juce::var openUrl (const Args&, const UrlLauncher& launch);

    // The page-state file, shared by every instance of the plug-in.
    juce::File pageStateFile();
    juce::var persistJsState (const Args&, const juce::File& file);
    juce::var loadJsState (const Args&, const juce::File& file);
}
