// A delay line under a sine LFO, as the flanger, the room modulation and the
// Cherry vibrato use it: the LFO each channel hears, the tap's write and read,
// keeping time through skipped blocks, and reset.
#include "engine/ModulatedDelay.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace
{
    constexpr double rate = 1000.0;
    constexpr float increment = 0.01f;
    constexpr float offset = 1.5708f;

    juce::AudioBuffer<float> counting (int first, int numSamples)
    {
        juce::AudioBuffer<float> block (2, numSamples);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (ch, i, static_cast<float> (first + i));

        return block;
    }
}

TEST (ModulatedDelay, EachChannelHearsTheLfoFromItsOwnPhase)
{
    tavro::ModulatedDelay line { 0.01 };
    line.prepare (rate);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();

    line.process (block, 2, 64, increment, offset, [] (float, float lfo, const tavro::DelayTap&, int) { return lfo; });

    for (int i = 0; i < 64; ++i)
    {
        auto phase = 0.0f;
        auto ahead = offset;

        for (int k = 0; k < i; ++k)
        {
            phase += increment;
            ahead += increment;
        }

        ASSERT_EQ (block.getSample (0, i), std::sin (phase)) << i;
        ASSERT_EQ (block.getSample (1, i), std::sin (ahead)) << i;
    }

    EXPECT_EQ (line.lfoPhase(), tavro::advancePhase (0.0f, 64, increment));
    EXPECT_EQ (line.writePosition(), 64 % line.length());
}

TEST (ModulatedDelay, ATapReadsWhatWasWrittenBehindItAcrossBlocks)
{
    // A 10-sample line; a fixed read 3 samples behind the write, over blocks
    // that run past the line's end several times.
    tavro::ModulatedDelay line { 0.01 };
    line.prepare (rate);
    ASSERT_EQ (line.length(), 10);

    for (int first = 0; first < 70; first += 7)
    {
        auto block = counting (first, 7);
        line.process (block, 2, 7, increment, offset, [] (float x, float, const tavro::DelayTap& tap, int) {
            tap.write (x);
            return tap.read (3.0f);
        });

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 7; ++i)
                ASSERT_EQ (block.getSample (ch, i), static_cast<float> (juce::jmax (0, first + i - 3))) << first + i;
    }
}

TEST (ModulatedDelay, ASkippedBlockKeepsTimeAndLeavesTheLineAlone)
{
    tavro::ModulatedDelay line { 0.01 };
    line.prepare (rate);
    auto block = counting (1, 4);
    line.record (block, 2, 4);
    line.advance (25, increment);

    EXPECT_EQ (line.writePosition(), 25 % 10);
    EXPECT_EQ (line.lfoPhase(), tavro::advancePhase (0.0f, 25, increment));

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (line.contents().getSample (1, i), static_cast<float> (1 + i));

    line.reset();
    EXPECT_EQ (line.writePosition(), 0);
    EXPECT_EQ (line.lfoPhase(), 0.0f);
    EXPECT_EQ (line.contents().getMagnitude (0, line.length()), 0.0f);
}
