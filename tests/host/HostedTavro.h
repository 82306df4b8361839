#pragma once

#include "HostedPlugin.h"

namespace tavro
{
    // The plug-in this build made, loaded through JUCE's VST3 hosting; any
    // failure to find or load it fails the current test.
    namespace HostedTavro
    {
        juce::String bundlePath();
        juce::PluginDescription describe();
        std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate = 48000.0, int blockSize = 512);
    }
}
