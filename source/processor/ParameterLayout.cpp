#include "PluginProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout TavroAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    const auto makeFloatAttributes = [] (const char* label) {
        return juce::AudioParameterFloatAttributes().withLabel (label);
    };

    const auto addUnitFloat = [&] (const char* id, const char* name, float defaultValue) {
        params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                                       juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f),
                                                                       defaultValue, makeFloatAttributes ("%")));
    };

    addUnitFloat ("size", "Size", 0.6f);
    addUnitFloat ("decay", "Decay", 0.6f);
    addUnitFloat ("tone", "Tone", 0.4f);
    addUnitFloat ("mix", "Mix", 0.45f);
    addUnitFloat ("shimmer", "Shimmer", 0.0f);
    addUnitFloat ("predelay", "Pre-delay", 0.0f);
    addUnitFloat ("drive", "Drive", 0.0f);

    params.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "garnish", 1 }, "Garnish",
                                                                    juce::StringArray { "Cherry", "Olive", "Lemon", "Salt", "Honey" },
                                                                    0));

    addUnitFloat ("mood", "Mood", 0.5f);

    juce::StringArray roomLabels;
    for (size_t i = 0; i < rooms.size(); ++i)
        roomLabels.add (juce::String::formatted ("%02d ", static_cast<int> (i) + 1) + rooms[i].name);

    params.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "room", 1 }, "Room", roomLabels, 6));

    params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));

    params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "output", 1 }, "Output",
                                                                   juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f),
                                                                   0.0f, makeFloatAttributes (" dB")));

    return { params.begin(), params.end() };
}
