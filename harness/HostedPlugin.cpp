/*
 * Turns a VST3 bundle path into a running plug-in in two steps. describe scans the bundle and
 * accepts it only with exactly one plug-in, then instantiate builds from that description; any
 * failure's reason comes back through error.
 */
#include "HostedPlugin.h"

namespace tavro
{
    namespace HostedPlugin
    {
        std::optional<juce::PluginDescription> describe (const juce::String& bundle, juce::String& error)
        {
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, bundle);

            // An empty bundle and one with several plug-ins are both refused, with the count found
            // in the message.
            if (found.size() != 1)
            {
                error = "expected one plug-in in " + bundle + ", found " + juce::String (found.size());
                return std::nullopt;
            }

            return *found[0];
        }

        std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::String& bundle, juce::String& error,
                                                                double sampleRate, int blockSize)
        {
            const auto description = describe (bundle, error);

            // error already holds describe's reason, so it is left as it is.
            if (! description.has_value())
                return nullptr;

            juce::VST3PluginFormat format;
            auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);

            // The format wrote its own reason into error; this keeps it and puts context in front.
            if (instance == nullptr)
                error = "could not instantiate the plug-in: " + error;

            return instance;
        }
    } // namespace HostedPlugin
}
