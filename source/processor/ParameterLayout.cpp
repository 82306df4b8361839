/*
 * Builds the host parameter layout from the parameter table: one framework parameter per row, in
 * table order, with the class chosen by the row's kind.
 */
#include "FiniteChoice.h"
#include "PluginProcessor.h"

namespace tavro
{
    int numRoomChoices() { return TavroAudioProcessor::numRooms(); }
    juce::String roomChoiceLabel (int index) { return TavroAudioProcessor::roomLabel (index); }

    namespace
    {
        juce::AudioParameterFloatAttributes makeFloatAttributes (const char* label)
        {
            return juce::AudioParameterFloatAttributes().withLabel (label);
        }

        std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row)
        {
            // Every parameter carries version hint 1.
            const juce::ParameterID id { row.id, 1 };

            switch (row.kind)
            {
                case ParameterKind::choice:
                {
                    juce::StringArray labels;

                    for (int i = 0; i < row.numChoices(); ++i)
                        labels.add (row.choiceLabel (i));

                    // FiniteChoice keeps its index when the host sends a non-finite value. The
                    // default index is the row's float default truncated, 6 for the room.
                    return std::make_unique<FiniteChoice> (id, row.name, labels, static_cast<int> (row.defaultValue));
                }

                case ParameterKind::toggle:
                    // A toggle starts on when its default is 0.5 or more.
                    return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue >= 0.5f);

                case ParameterKind::continuous:
                    break;
            }

            // Continuous rows fall through the switch to here. For example, output spans −12 to 12
            // in steps of 0.1, labelled " dB".
            return std::make_unique<juce::AudioParameterFloat> (id, row.name,
                                                                juce::NormalisableRange<float> (row.minimum, row.maximum, row.step),
                                                                row.defaultValue, makeFloatAttributes (row.unit));
        }
    } // namespace

    juce::AudioProcessorValueTreeState::ParameterLayout TavroAudioProcessor::createParameterLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (const auto& row : parameters)
            layout.add (makeParameter (row));

        return layout;
    }
}
