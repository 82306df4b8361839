// The shimmer on its own: off it only records, on it adds the octave above,
// its feedback stays bounded, stereo and mono agree to the bit, and reset
// clears it.
#include "engine/Shimmer.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace tavro;
using namespace engine_test;

namespace
{
    using Designs = juce::dsp::IIR::ArrayCoefficients<float>;

    // A shimmer prepared as the engine prepares it.
    struct PreparedShimmer
    {
        PreparedShimmer()
        {
            shimmer.prepare (sampleRate);
            shimmer.setHighPass (Designs::makeHighPass (sampleRate, 1200.0f, 0.707f));
        }

        void play (juce::AudioBuffer<float>& audio, float amount)
        {
            forEachBlock (audio, blockSize, [&] (juce::AudioBuffer<float>& block) {
                shimmer.process (block, block.getNumChannels(), block.getNumSamples(), amount);
            });
        }

        tavro::Shimmer shimmer { 0.5 };
    };

    juce::AudioBuffer<float> sine (int numChannels, int numSamples, double frequency, float amplitude)
    {
        juce::AudioBuffer<float> audio (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (ch, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));

        return audio;
    }
}

TEST (Shimmer, OffItRecordsTheSoundAndLeavesItAlone)
{
    PreparedShimmer prepared;
    auto& shimmer = prepared.shimmer;
    auto warmUp = sine (2, 30000, 700.0, 0.5f);
    prepared.play (warmUp, 1.0f);
    const auto heads = std::pair { shimmer.readHead (0), shimmer.readHead (1) };
    EXPECT_GT (heads.first, 0.0f);

    // Off after a block that ramps the shimmer out: the block passes as it
    // came, the heads stand still, and the line holds what passed.
    prepared.play (warmUp, 0.0f);
    const auto start = shimmer.writePosition();
    const auto input = noise (2, blockSize, 0.5f);
    auto block = input;
    shimmer.process (block, 2, blockSize, 0.0f);

    EXPECT_EQ (std::pair (shimmer.readHead (0), shimmer.readHead (1)), heads);
    EXPECT_EQ (shimmer.writePosition(), (start + blockSize) % shimmer.length());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_EQ (block.getSample (ch, i), input.getSample (ch, i));
            ASSERT_EQ (shimmer.contents().getSample (ch, (start + i) % shimmer.length()), input.getSample (ch, i));
        }
}

TEST (Shimmer, OnItAddsTheOctaveAbove)
{
    PreparedShimmer prepared;
    auto audio = sine (1, 96000, 700.0, 0.5f);
    prepared.play (audio, 1.0f);

    // Over the second second, the octave at 1400 Hz stands well clear of
    // the nearby 1100 Hz, where neither the input nor the shift puts
    // anything.
    EXPECT_GT (powerAt (audio, 0, 48000, 1400.0), 1000.0 * powerAt (audio, 0, 48000, 1100.0));
    EXPECT_GT (powerAt (audio, 0, 48000, 1400.0), 1.0e-4);
}

TEST (Shimmer, FeedbackStaysBoundedHoweverLoudTheInput)
{
    PreparedShimmer prepared;
    auto audio = noise (2, 96000, 20.0f);
    prepared.play (audio, 1.0f);

    const auto& line = prepared.shimmer.contents();

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto range = line.findMinMax (ch, 0, line.getNumSamples());
        EXPECT_GE (range.getStart(), -1.5f);
        EXPECT_LE (range.getEnd(), 1.5f);

        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
    }
}

TEST (Shimmer, StereoRunsEachChannelAsMonoWould)
{
    // Both channels side by side get exactly the arithmetic of one channel
    // alone, ramps included.
    PreparedShimmer stereo, mono;
    auto both = noise (2, 4 * blockSize, 0.5f);
    juce::AudioBuffer<float> left (1, both.getNumSamples());
    left.copyFrom (0, 0, both, 0, 0, both.getNumSamples());

    for (const auto amount : { 0.0f, 0.4f, 1.0f, 1.0f })
    {
        juce::AudioBuffer<float> stereoBlock (both.getArrayOfWritePointers(), 2, 0, both.getNumSamples());
        juce::AudioBuffer<float> monoBlock (left.getArrayOfWritePointers(), 1, 0, left.getNumSamples());
        stereo.play (stereoBlock, amount);
        mono.play (monoBlock, amount);

        for (int i = 0; i < both.getNumSamples(); ++i)
            ASSERT_EQ (both.getSample (0, i), left.getSample (0, i)) << "amount " << amount << " sample " << i;
    }
}

TEST (Shimmer, ResetClearsItsLineHeadsAndFilter)
{
    PreparedShimmer prepared;
    auto& shimmer = prepared.shimmer;
    auto audio = noise (2, 30000, 0.5f);
    prepared.play (audio, 1.0f);

    shimmer.reset();
    EXPECT_EQ (shimmer.writePosition(), 0);
    EXPECT_EQ (shimmer.readHead (0), 0.0f);
    EXPECT_EQ (shimmer.readHead (1), 0.0f);

    // Silence in, silence out: nothing left in the line or the filter.
    juce::AudioBuffer<float> silence (2, 30000);
    silence.clear();
    prepared.play (silence, 1.0f);
    EXPECT_EQ (silence.getMagnitude (0, silence.getNumSamples()), 0.0f);
}
