/*
 * Sets up the processor: a default layout of stereo in and stereo out, the parameter tree built
 * from the table, and a pointer to each parameter's raw value. It also gives the framework its
 * fixed answers for the name, tail, MIDI and editor, and accepts a bus layout only when input and
 * output match and are mono or stereo.
 */
#include "PluginProcessor.h"

#include "editor/PluginEditor.h"

namespace tavro
{
    TavroAudioProcessor::TavroAudioProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          apvts (*this, nullptr, "PARAMS", createParameterLayout()),
          currentRoom (static_cast<int> (parameterRow (param::room).defaultValue)),
          peakLeft (0.0f),
          peakRight (0.0f),
          lastSeenRoom (-1),
          bypassMix (0.0f),
          smoothedOutputGain (1.0f)
    {
        // Each table identifier is in the layout, which is built from the same table, so every
        // lookup finds its parameter.
        for (size_t i = 0; i < numParameters; ++i)
            rawParameterValues[i] = apvts.getRawParameterValue (parameters[i].id);
    }

    TavroAudioProcessor::~TavroAudioProcessor() = default;

    const juce::String TavroAudioProcessor::getName() const { return "The Tavro"; }

    // THE VOID at full size and decay rings longest: its output falls 80 dB
    // below its peak about 15.1 s after the input stops. A host that stops
    // processing once the tail is over then cuts nothing audible.
    double TavroAudioProcessor::getTailLengthSeconds() const { return 16.0; }
    bool TavroAudioProcessor::acceptsMidi() const { return false; }
    bool TavroAudioProcessor::producesMidi() const { return false; }
    bool TavroAudioProcessor::isMidiEffect() const { return false; }

    juce::AudioProcessorEditor* TavroAudioProcessor::createEditor()
    {
        return new TavroAudioProcessorEditor (*this);
    }

    bool TavroAudioProcessor::hasEditor() const { return true; }

    bool TavroAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
    {
        const auto in = layouts.getMainInputChannelSet();
        const auto out = layouts.getMainOutputChannelSet();

        if (in != out)
            return false;

        // Mono to mono and stereo to stereo pass. Mono to stereo, or any other set, is refused.
        return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
    }
}

// The framework's factory; the caller owns the returned processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tavro::TavroAudioProcessor();
}
