#include "PluginProcessor.h"

#include "ParameterIDs.h"

#include "editor/PluginEditor.h"

namespace param = tavro::param;

TavroAudioProcessor::TavroAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", createParameterLayout()),
      currentRoom (6),
      peakLeft (0.0f),
      peakRight (0.0f),
      lastSeenRoom (-1),
      bypassMix (0.0f),
      smoothedOutputGain (1.0f)
{
    // Looked up once here so the audio thread never searches by name.
    const std::pair<const char*, std::atomic<float>**> cached[] {
        { param::size, &sizeParam },
        { param::decay, &decayParam },
        { param::tone, &toneParam },
        { param::mix, &mixParam },
        { param::shimmer, &shimmerParam },
        { param::predelay, &predelayParam },
        { param::drive, &driveParam },
        { param::garnish, &garnishParam },
        { param::mood, &moodParam },
        { param::room, &roomParam },
        { param::bypass, &bypassParam },
        { param::output, &outputParam },
    };

    for (const auto& [id, pointer] : cached)
        *pointer = apvts.getRawParameterValue (id);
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

    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TavroAudioProcessor();
}
