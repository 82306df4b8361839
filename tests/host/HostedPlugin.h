#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads the built bundle the way a host does, through JUCE's VST3 hosting.
namespace HostedPlugin
{
    juce::String bundlePath();
    juce::PluginDescription describe();
    std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate = 48000.0, int blockSize = 512);
}
