// A host that sends NaN or an infinity for a choice: the room and the garnish
// the plug-in was on stay in force, on both roads a host's value takes into
// the plug-in: the edit controller, and the parameter changes of a process
// call (automation, sent from the audio thread).
#include "HostedTavro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace tavro;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int driveIndex = 6;

    void processOneBlock (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        juce::MidiBuffer none;
        plugin.processBlock (silence, none);
    }

    // A second of noise through the plug-in: what a listener hears of the
    // room and the garnish it holds.
    juce::AudioBuffer<float> heard (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> audio (2, 94 * blockSize);
        juce::Random random (7);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));

        juce::MidiBuffer none;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, blockSize);
            plugin.processBlock (block, none);
        }

        return audio;
    }
} // namespace

TEST (HostNonFinite, ChoicesKeepTheirValueOnBothRoads)
{
    struct Case
    {
        int index;
        float normalised;
        const char* text;
    };

    // clang-format off
    const Case cases[] { { 9, 3.0f / 12.0f,  "04 ALLEY" },     // room
                         { 9, 12.0f / 12.0f, "13 THE VOID" },
                         { 7, 2.0f / 4.0f,   "Lemon" },        // garnish
                         { 7, 4.0f / 4.0f,   "Honey" } };
    // clang-format on

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    // JUCE's edit controller clamps the host's value to 0..1 before the
    // plug-in sees it: an infinity arrives there as an end of the range, a
    // real choice, and only NaN is left to ignore. JUCE's host hands a value
    // set on the message thread to the edit controller at once, and one set
    // on the audio thread to the next process call only.
    const std::pair<bool, std::vector<float>> roads[] { { false, { nan } }, { true, { nan, infinity, -infinity } } };

    for (const auto& [inProcessCall, nonFinite] : roads)
    {
        for (const auto& c : cases)
        {
            for (const auto bad : nonFinite)
            {
                SCOPED_TRACE (testing::Message() << (inProcessCall ? "process call, " : "edit controller, ") << c.text << ", " << bad);

                // The same host values into two instances, but for the last:
                // one is sent the bad value, the other the good one again.
                const auto hear = [&, inProcessCall = inProcessCall] (float last) {
                    auto plugin = HostedTavro::instantiate (sampleRate, blockSize);

                    if (plugin == nullptr)
                        return juce::AudioBuffer<float>();

                    const auto send = [&] (int index, float value) {
                        auto* param = plugin->getParameters()[index];

                        if (! inProcessCall)
                        {
                            param->setValueNotifyingHost (value);
                            return;
                        }

                        std::thread audioThread ([&] {
                            param->setValueNotifyingHost (value);
                            processOneBlock (*plugin);
                        });
                        audioThread.join();
                    };

                    if (inProcessCall)
                    {
                        plugin->prepareToPlay (sampleRate, blockSize);
                        processOneBlock (*plugin);
                    }

                    send (driveIndex, 0.9f); // so that the garnish is heard
                    send (c.index, c.normalised);
                    send (c.index, last);

                    if (! inProcessCall)
                        plugin->prepareToPlay (sampleRate, blockSize);

                    return heard (*plugin);
                };

                const auto reference = hear (c.normalised);
                const auto held = hear (bad);
                ASSERT_GT (reference.getNumSamples(), 0);
                ASSERT_EQ (held.getNumSamples(), reference.getNumSamples());

                auto largestDifference = 0.0f;

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < reference.getNumSamples(); ++i)
                        largestDifference = std::max (largestDifference, std::abs (held.getSample (ch, i) - reference.getSample (ch, i)));

                EXPECT_EQ (largestDifference, 0.0f);
            }
        }
    }
}
