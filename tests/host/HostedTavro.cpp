/*
 * Points the general HostedPlugin loaders at this build's bundle and turns the error text they
 * report into a non-fatal test failure. describe answers an empty description and instantiate a
 * null pointer when loading fails, so callers still check the result, as ASSERT_NE in the tail
 * test does.
 */
#include "HostedTavro.h"

#include <gtest/gtest.h>

namespace tavro
{
    namespace HostedTavro
    {
        juce::String bundlePath()
        {
            return TAVRO_VST3_BUNDLE;
        }

        juce::PluginDescription describe()
        {
            juce::String error;
            const auto description = HostedPlugin::describe (bundlePath(), error);

            if (! description.has_value())
            {
                ADD_FAILURE() << error;
                return {};
            }

            return *description;
        }

        std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate, int blockSize)
        {
            juce::String error;
            auto instance = HostedPlugin::instantiate (bundlePath(), error, sampleRate, blockSize);

            if (instance == nullptr)
                ADD_FAILURE() << error;

            return instance;
        }
    } // namespace HostedTavro
}
