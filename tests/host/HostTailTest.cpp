// The tail the host is told must cover the longest ring the host's own
// parameters can produce: hosts stop processing, or stop a bounce, after it.
#include "HostedTavro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tavro;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int windowSamples = 4800; // 100 ms

    // Level in dB of each 100 ms window (the mean square of both channels).
    std::vector<double> windowLevels (const juce::AudioBuffer<float>& audio)
    {
        std::vector<double> levels;
        for (int start = 0; start + windowSamples <= audio.getNumSamples(); start += windowSamples)
        {
            double sum = 0.0;
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                for (int i = start; i < start + windowSamples; ++i)
                    sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);

            levels.push_back (10.0 * std::log10 (sum / (windowSamples * audio.getNumChannels()) + 1.0e-30));
        }
        return levels;
    }
} // namespace

TEST (HostTail, EndsEightyDecibelsBelowThePeakOfTheLongestRing)
{
    struct Case
    {
        const char* name;
        float mix, shimmer;
    };
    const Case cases[] { { "THE VOID, size and decay 1", 0.42f, 0.0f },
                         { "fully wet", 1.0f, 0.0f },
                         { "fully wet with shimmer", 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = HostedTavro::instantiate (sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (sampleRate, blockSize);

        // A host's audio runs from activation on; a program asked for before
        // the first block would be taken for a project being reopened.
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        juce::MidiBuffer none;
        plugin->processBlock (silence, none);

        plugin->setCurrentProgram (12);
        ASSERT_EQ (plugin->getParameters()[9]->getCurrentValueAsText(), "13 THE VOID");

        auto& params = plugin->getParameters();
        for (const auto& [index, value] : { std::pair { 0, 1.0f }, std::pair { 1, 1.0f }, std::pair { 3, c.mix }, std::pair { 4, c.shimmer } })
            params[index]->setValueNotifyingHost (value);

        const auto tailSeconds = plugin->getTailLengthSeconds();
        const auto burstSamples = (int) sampleRate / 2;
        const auto total = burstSamples + (int) ((tailSeconds + 0.1) * sampleRate);
        juce::AudioBuffer<float> audio (2, total + blockSize);
        audio.clear();
        juce::Random random (5);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < burstSamples; ++i)
                audio.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += blockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, blockSize);
            plugin->processBlock (block, midi);
        }

        // From the end of the input on: the loudest window, and the first one
        // that starts once the reported tail has passed.
        juce::AudioBuffer<float> afterInput (audio.getArrayOfWritePointers(), 2, burstSamples, total - burstSamples);
        const auto levels = windowLevels (afterInput);
        const auto peak = *std::max_element (levels.begin(), levels.end());
        const auto atTailEnd = levels[(size_t) (tailSeconds * 10.0)];
        const auto residueFloor = -120.0;

        EXPECT_TRUE (atTailEnd <= peak - 80.0 || atTailEnd <= residueFloor)
            << "peak " << peak << " dB, after " << tailSeconds << " s " << atTailEnd << " dB";

        // Where the ring actually falls 80 dB below its peak, for the record.
        const auto below = std::find_if (levels.begin(), levels.end(), [&] (double l) { return l <= peak - 80.0 || l <= residueFloor; });
        ::testing::Test::RecordProperty (juce::String (c.name).replaceCharacter (' ', '_').toStdString(),
                                         std::to_string (0.1 * (double) std::distance (levels.begin(), below)));
    }
}
