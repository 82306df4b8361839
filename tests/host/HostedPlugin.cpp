/*
 * Finds the VST3 bundle whose path is fixed at build time, scans it with JUCE's VST3 format and
 * creates an instance from the one description found. Each failure adds a non-fatal test failure
 * and returns an empty description or a null instance.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace HostedPlugin
{
juce::String bundlePath()
{
    return TAVRO_VST3_BUNDLE;
}

juce::PluginDescription describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());

    // Zero types or more than one both fail the test, since any one picked could be the wrong
    // plug-in.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << bundlePath() << ", found " << found.size();
        return {};
    }

    return *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "could not instantiate the plug-in: " << error;

    return instance;
}
} // namespace HostedPlugin
