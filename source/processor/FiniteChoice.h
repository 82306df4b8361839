#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavro
{
    // A choice parameter that keeps its index when it is handed NaN or an
    // infinity. A VST3 host's value reaches a parameter through setValue, from
    // the edit controller and from the parameter changes of each process
    // call, and JUCE's own choice turns NaN into index 0 and an infinity into
    // the first or the last index there, before any code of ours could tell
    // it from a real choice. Everything else, the labels, the steps, the texts
    // and the ranges, is JUCE's choice unchanged.
    class FiniteChoice final : public juce::AudioParameterChoice
    {
    public:
        using juce::AudioParameterChoice::AudioParameterChoice;

    private:
        void setValue (float newValue) override;
    };
}
