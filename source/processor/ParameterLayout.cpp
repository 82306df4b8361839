#include "PluginProcessor.h"

#include "ParameterIDs.h"

juce::AudioProcessorValueTreeState::ParameterLayout TavroAudioProcessor::createParameterLayout()
{
    namespace param = tavro::param;
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    const auto makeFloatAttributes = [] (const char* label) {
        return juce::AudioParameterFloatAttributes().withLabel (label);
    };

    const auto addUnitFloat = [&] (const char* id, const char* name, float defaultValue) {
        params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                                       juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f),
                                                                       defaultValue, makeFloatAttributes ("%")));
    };

    addUnitFloat (param::size, "Size", 0.6f);
    addUnitFloat (param::decay, "Decay", 0.6f);
    addUnitFloat (param::tone, "Tone", 0.4f);
    addUnitFloat (param::mix, "Mix", 0.45f);
    addUnitFloat (param::shimmer, "Shimmer", 0.0f);
    addUnitFloat (param::predelay, "Pre-delay", 0.0f);
    addUnitFloat (param::drive, "Drive", 0.0f);

    juce::StringArray garnishLabels;
    for (int i = 0; i < TavroReverb::numDriveFlavours; ++i)
        garnishLabels.add (TavroReverb::driveFlavourName (i));

    params.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { param::garnish, 1 }, "Garnish", garnishLabels, 0));

    addUnitFloat (param::mood, "Mood", 0.5f);

    juce::StringArray roomLabels;
    for (int i = 0; i < numRooms(); ++i)
        roomLabels.add (roomLabel (i));

    params.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { param::room, 1 }, "Room", roomLabels, 6));

    params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { param::bypass, 1 }, "Bypass", false));

    params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { param::output, 1 }, "Output",
                                                                   juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f),
                                                                   0.0f, makeFloatAttributes (" dB")));

    return { params.begin(), params.end() };
}
