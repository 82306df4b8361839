#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavro
{
    // Loads a built VST3 bundle the way a host does, through JUCE's VST3 hosting.
    // Shared by the host-level tests and the editor benchmark.
    namespace HostedPlugin
    {
        // The bundle's one plug-in; without exactly one, nothing, and the reason.
        std::optional<juce::PluginDescription> describe (const juce::String& bundle, juce::String& error);

        // A fresh instance of the bundle's plug-in, or nothing and the reason.
        std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::String& bundle, juce::String& error,
                                                                double sampleRate = 48000.0, int blockSize = 512);
    }
}
