// The pre-delay on its own: a whole-sample delay that keeps recording at no
// delay, glides when the delay moves and cross-fades on a room change.
#include "engine/PreDelay.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockLength = 256;

    // Both channels count up from `first`, one step per sample (the second
    // channel from a different start), so an output sample names the input
    // sample it came from.
    juce::AudioBuffer<float> countingBlock (int first, int numSamples = blockLength)
    {
        juce::AudioBuffer<float> block (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            block.setSample (0, i, static_cast<float> (first + i));
            block.setSample (1, i, static_cast<float> (-(first + i)));
        }

        return block;
    }

    struct Played
    {
        tavro::PreDelay preDelay { 0.25 };
        int next = 0;

        Played() { preDelay.prepare (rate); }

        juce::AudioBuffer<float> play (int delay, float crossingStep = 1.0f / 1920.0f, int numSamples = blockLength)
        {
            auto block = countingBlock (next, numSamples);
            preDelay.process (block, 2, numSamples, delay, crossingStep);
            next += numSamples;
            return block;
        }
    };
}

TEST (PreDelay, HoldsAWholeNumberOfSamplesAcrossTheEndOfItsLine)
{
    Played played;
    EXPECT_EQ (played.preDelay.longestDelay(), 11999);

    for (const auto delay : { 1, 100, 11999 })
    {
        SCOPED_TRACE (delay);
        played.preDelay.reset();
        played.next = 0;
        played.preDelay.holdAt (delay);

        // Past the end of the 12000-sample line and round again.
        for (int b = 0; b < 100; ++b)
        {
            const auto first = played.next;
            const auto block = played.play (delay);

            for (int i = 0; i < blockLength; ++i)
            {
                const auto source = first + i - delay;
                ASSERT_EQ (block.getSample (0, i), source < 0 ? 0.0f : static_cast<float> (source)) << first + i;
                ASSERT_EQ (block.getSample (1, i), source < 0 ? 0.0f : static_cast<float> (-source)) << first + i;
            }
        }
    }
}

TEST (PreDelay, KeepsRecordingWithoutDelaySoARaisedDelayPlaysTheRecentInput)
{
    Played played;
    played.preDelay.holdAt (0);
    const auto passed = played.play (0);

    for (int i = 0; i < blockLength; ++i)
        ASSERT_EQ (passed.getSample (0, i), static_cast<float> (i));

    // From 0 to 64 samples over one block: the read head falls behind by a
    // quarter of a sample per sample, reading between whole samples.
    const auto gliding = played.play (64);

    for (int i = 0; i < blockLength; ++i)
        ASSERT_NEAR (gliding.getSample (0, i), static_cast<float> (blockLength + i) - 0.25f * static_cast<float> (i + 1), 1.0e-3f) << i;

    // Held at 64, what the line recorded at no delay comes back.
    const auto held = played.play (64);

    for (int i = 0; i < blockLength; ++i)
        ASSERT_EQ (held.getSample (0, i), static_cast<float> (2 * blockLength + i - 64));
}

TEST (PreDelay, ARoomChangeCrossFadesFromTheOldDelayToTheNew)
{
    Played played;
    played.preDelay.holdAt (100);
    played.play (100);
    EXPECT_FALSE (played.preDelay.crossFading());

    // A fade over 512 samples from the head at 100 to a head at 300.
    played.preDelay.startCrossFade();
    EXPECT_TRUE (played.preDelay.crossFading());
    const auto step = 1.0f / 512.0f;
    const auto first = played.next;
    const auto fading = played.play (300, step);

    for (int i = 0; i < blockLength; ++i)
    {
        const auto weight = step * static_cast<float> (i + 1);
        const auto leaving = static_cast<float> (first + i - 100);
        const auto coming = static_cast<float> (juce::jmax (0, first + i - 300));
        ASSERT_NEAR (fading.getSample (0, i), leaving + weight * (coming - leaving), 1.0e-3f) << i;
    }

    played.play (300, step);
    EXPECT_FALSE (played.preDelay.crossFading());

    // Then the new delay alone.
    const auto after = played.play (300, step);

    for (int i = 0; i < blockLength; ++i)
        ASSERT_EQ (after.getSample (0, i), static_cast<float> (3 * blockLength + i - 300));
}

TEST (PreDelay, ResetSilencesTheLineAndStartsItOver)
{
    Played played;
    played.preDelay.holdAt (10);

    for (int b = 0; b < 10; ++b)
        played.play (10);

    played.preDelay.reset();
    EXPECT_EQ (played.preDelay.writePosition(), 0);

    const auto block = played.play (10);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (block.getSample (0, i), 0.0f);
}
