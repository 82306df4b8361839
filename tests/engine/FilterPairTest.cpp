#include "engine/FilterPair.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace tavro;
using namespace engine_test;

namespace
{
    using Designs = juce::dsp::IIR::ArrayCoefficients<float>;

    // The engine's kinds of design, including a steep and a boosting one, and
    // a design whose a0 is not 1 so the division shows.
    const tavro::FilterPair::Design designs[] = {
        Designs::makeLowPass (sampleRate, 550.0f, 0.707f),
        Designs::makeHighPass (sampleRate, 600.0f, 0.707f),
        Designs::makeHighShelf (sampleRate, 16000.0f, 0.7f, juce::Decibels::decibelsToGain (12.0f)),
        Designs::makeLowShelf (sampleRate, 260.0f, 0.65f, juce::Decibels::decibelsToGain (-4.0f)),
        { 0.5f, 0.25f, -0.125f, 2.0f, -0.3f, 0.1f },
    };

    // A design divided by a0 as JUCE's own coefficients hold it.
    tavro::FilterPair::Coefficients juceNormalised (const tavro::FilterPair::Design& design)
    {
        juce::dsp::IIR::Coefficients<float> coefficients;
        coefficients = design;
        tavro::FilterPair::Coefficients raw;
        std::copy (coefficients.coefficients.begin(), coefficients.coefficients.end(), raw.begin());
        return raw;
    }

    // The same chain in JUCE's own filter, one sample at a time.
    struct JuceChain
    {
        explicit JuceChain (const std::vector<tavro::FilterPair::Design>& chain)
        {
            for (const auto& design : chain)
            {
                filters.emplace_back (new juce::dsp::IIR::Coefficients<float>());
                *filters.back().coefficients = design;
                filters.back().reset();
            }
        }

        float operator() (float x)
        {
            for (auto& filter : filters)
                x = filter.processSample (x);

            return x;
        }

        std::vector<juce::dsp::IIR::Filter<float>> filters;
    };

    // Runs noise through a chain of pairs in several blocks and the same
    // noise through JUCE's filters, and wants every sample equal to the bit.
    template <typename Pair, size_t N>
    void expectSameAsJuce (const std::array<tavro::FilterPair::Design, N>& chain, int numChannels)
    {
        std::array<Pair, N> pairs;
        std::array<Pair*, N> pointers;

        for (size_t i = 0; i < N; ++i)
        {
            pairs[i].setDesign (chain[i], numChannels);
            pointers[i] = &pairs[i];
        }

        const auto input = noise (numChannels, 3 * blockSize, 0.8f);
        auto output = input;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, start, blockSize);
            tavro::processChain (pointers, block, numChannels, blockSize);
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            JuceChain juceChain ({ chain.begin(), chain.end() });

            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), juceChain (input.getSample (ch, i))) << "channel " << ch << ", sample " << i;
        }
    }
}

// On the engine's frame and on the plain C++ one that compilers without
// GCC's vector extension get.
TEST (FilterPair, ChainsMatchJucesFilterBitForBitInStereoAndMono)
{
    for (const auto& first : designs)
    {
        for (const auto& second : designs)
        {
            for (const auto numChannels : { 1, 2 })
            {
                SCOPED_TRACE (numChannels);
                expectSameAsJuce<tavro::FilterPair> (std::array<tavro::FilterPair::Design, 1> { first }, numChannels);
                expectSameAsJuce<tavro::FilterPair> (std::array { first, second, designs[0] }, numChannels);
                expectSameAsJuce<tavro::BasicFilterPair<tavro::PortableStereoFrame>> (std::array { first, second, designs[0] }, numChannels);
            }
        }
    }
}

TEST (FilterPair, OneChannelAtATimeMatchesTheBlockAndKeepsTheChannelsApart)
{
    tavro::FilterPair perSample, perBlock;
    perSample.setDesign (designs[2]);
    perBlock.setDesign (designs[2]);

    auto audio = noise (2, blockSize, 0.8f);
    const auto input = audio;
    tavro::processChain (std::array { &perBlock }, audio, 2, blockSize);

    // Channel 1 first, in two halves, then channel 0: each channel keeps its
    // own state.
    for (const auto ch : { 1, 0 })
    {
        for (const auto start : { 0, blockSize / 2 })
        {
            auto channel = perSample.channel (static_cast<size_t> (ch));

            for (int i = start; i < start + blockSize / 2; ++i)
                ASSERT_EQ (channel.processSample (input.getSample (ch, i)), audio.getSample (ch, i));

            perSample.keep (static_cast<size_t> (ch), channel);
        }
    }
}

TEST (FilterPair, AMonoDesignLeavesTheSecondChannelAndResetClearsTheState)
{
    tavro::FilterPair pair;
    pair.setDesign (designs[0]);
    pair.setDesign (designs[1], 1);

    EXPECT_EQ (pair.coefficients (0), juceNormalised (designs[1]));
    EXPECT_EQ (pair.coefficients (1), juceNormalised (designs[0]));

    auto channel = pair.channel (0);
    const auto first = channel.processSample (0.5f);
    channel.processSample (-0.25f);
    pair.keep (0, channel);
    pair.reset();
    EXPECT_EQ (pair.channel (0).processSample (0.5f), first);
}
