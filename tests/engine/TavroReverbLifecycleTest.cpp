// Construction, prepare and reset of the engine: what sizes and designs a
// prepare leaves behind, and what a reset clears and keeps.
#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "SameAudio.h"
#include "TavroReverbInspector.h"

#include <gtest/gtest.h>

using namespace tavro;

using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
using namespace engine_test;

namespace
{
    struct LineLengths
    {
        double rate;
        int preDelay, roomMod, shimmer, flanger, cherry;
    };

    bool isSilent (const juce::AudioBuffer<float>& line)
    {
        for (int ch = 0; ch < line.getNumChannels(); ++ch)
            if (line.findMinMax (ch, 0, line.getNumSamples()) != juce::Range<float>())
                return false;

        return true;
    }
}

TEST (TavroReverbLifecycle, PrepareSizesEveryLineForTheRate)
{
    const LineLengths cases[] = {
        { 44100.0, 11025, 353, 22050, 530, 133 },
        { 48000.0, 12000, 384, 24000, 576, 144 },
    };

    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.rate);
        TavroReverb engine;
        engine.prepare (expected.rate, 512);
        const TavroReverbInspector inspect (engine);

        const std::pair<const tavro::DelayLine*, int> lines[] = {
            { &inspect.preDelay(), expected.preDelay },
            { &inspect.roomModLine(), expected.roomMod },
            { &inspect.shimmer(), expected.shimmer },
            { &inspect.flangerLine(), expected.flanger },
            { &inspect.cherryLine(), expected.cherry },
        };

        for (const auto& [line, length] : lines)
        {
            EXPECT_EQ (line->contents().getNumChannels(), 2);
            EXPECT_EQ (line->length(), length);
        }
    }
}

TEST (TavroReverbLifecycle, BlocksOfAtLeastThirtyTwoSamplesFitWhatPrepareSetAside)
{
    // Stereo blocks of max (32, maximum block size) play without any growth.
    for (const auto& [maximumBlock, played] : { std::pair { 16, 32 }, std::pair { 1, 32 }, std::pair { 2048, 2048 } })
    {
        TavroReverb engine;
        engine.prepare (48000.0, maximumBlock);
        auto block = noise (2, played, 0.5f);

        AllocationCounter::Scope allocations;
        engine.process (block);
        EXPECT_EQ (allocations.count(), 0) << "maximum block " << maximumBlock;
    }
}

TEST (TavroReverbLifecycle, PrepareHandsTheCoreTheRoomAndAlgorithmSettings)
{
    struct Case
    {
        int algorithm;
        float roomSize, damping, width;
    };

    // RED ROOM at the engine's starting controls.
    const Case cases[] = {
        { 0, 0.663f, 0.914f, 0.85f }, // plate
        // clang-format off
        { 2, 0.85f, 0.2f, 1.0f },     // chamber
        { 3, 1.0f, 0.0f, 1.0f },      // hall: size and damping reach their limits
        // clang-format on
    };

    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.algorithm);
        TavroReverb engine;
        engine.algorithm = expected.algorithm;
        engine.prepare (48000.0, 512);
        const TavroReverbInspector inspect (engine);

        const auto params = inspect.coreSettings();
        {
            EXPECT_NEAR (params.roomSize, expected.roomSize, 1.0e-5f);
            EXPECT_NEAR (params.damping, expected.damping, 1.0e-5f);
            EXPECT_NEAR (params.width, expected.width, 1.0e-5f);
            EXPECT_FLOAT_EQ (params.wetLevel, 1.0f);
            EXPECT_FLOAT_EQ (params.dryLevel, 0.0f);
            EXPECT_FLOAT_EQ (params.freezeMode, 0.0f);
        }
    }
}

TEST (TavroReverbLifecycle, PrepareDesignsPreDelayAndFiltersForTheCurrentRoom)
{
    for (const auto& [rate, preDelay] : { std::pair { 48000.0, 1832 }, std::pair { 44100.0, 1683 } })
    {
        SCOPED_TRACE (rate);
        TavroReverb engine;
        engine.prepare (rate, 512);
        const TavroReverbInspector inspect (engine);

        // RED ROOM: 36 ms x (0.4 + 1.2 x 0.55) = 38.16 ms.
        EXPECT_EQ (inspect.preDelaySamples(), preDelay);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_TRUE (sameDesign (inspect.toneShelf (ch), Designs::makeHighShelf (rate, 6250.0f, 0.7f, juce::Decibels::decibelsToGain (-7.5f))));
            EXPECT_TRUE (sameDesign (inspect.roomLowPass (ch), Designs::makeLowPass (rate, 3800.0f, 0.707f)));
            EXPECT_TRUE (sameDesign (inspect.roomHighPass (ch), Designs::makeHighPass (rate, 150.0f, 0.707f)));
            EXPECT_TRUE (sameDesign (inspect.shimmerHighPass (ch), Designs::makeHighPass (rate, 1200.0f, 0.707f)));
            EXPECT_NEAR (decibelsAt (inspect.saltShelf (ch), 15000.0, rate), 0.0f, 1.0e-3f);
        }
    }
}

TEST (TavroReverbLifecycle, PrepareAtANewRateRedesignsEverythingForIt)
{
    TavroReverb engine;
    engine.prepare (44100.0, 512);
    engine.prepare (96000.0, 512);
    const TavroReverbInspector inspect (engine);

    EXPECT_EQ (inspect.preDelaySamples(), 3663);

    // The mood shelves follow in the first block.
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    engine.process (block);

    // The tone shelf and the room low-pass move their corners at 96 kHz to
    // keep 48 kHz's colour: whatever an engine prepared there first has.
    TavroReverb fresh;
    fresh.prepare (96000.0, 512);
    block.clear();
    fresh.process (block);
    const TavroReverbInspector inspectFresh (fresh);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_TRUE (sameDesign (inspect.shimmerHighPass (ch), Designs::makeHighPass (96000.0, 1200.0f, 0.707f)));
        EXPECT_TRUE (sameDesign (inspect.saltShelf (ch), Designs::makeHighShelf (96000.0, 6000.0f, 0.7f, 1.0f)));
        EXPECT_EQ (inspect.toneShelf (ch).coefficients, inspectFresh.toneShelf (ch).coefficients);
        EXPECT_FALSE (sameDesign (inspect.toneShelf (ch), Designs::makeHighShelf (44100.0, 6250.0f, 0.7f, juce::Decibels::decibelsToGain (-7.5f))));
        EXPECT_EQ (inspect.roomLowPass (ch).coefficients, inspectFresh.roomLowPass (ch).coefficients);
        EXPECT_FALSE (sameDesign (inspect.roomLowPass (ch), Designs::makeLowPass (44100.0, 3800.0f, 0.707f)));
        EXPECT_TRUE (sameDesign (inspect.roomHighPass (ch), Designs::makeHighPass (96000.0, 150.0f, 0.707f)));
        EXPECT_TRUE (sameDesign (inspect.moodLowShelf (ch), Designs::makeLowShelf (96000.0, 260.0f, 0.65f, 1.0f)));
        EXPECT_TRUE (sameDesign (inspect.moodHighShelf (ch), Designs::makeHighShelf (96000.0, 4200.0f, 0.65f, 1.0f)));
    }
}

class TavroReverbReset : public ::testing::Test
{
protected:
    // Settings that keep every stateful stage running.
    static Settings busy()
    {
        Settings settings;
        settings.size = 0.9f;
        settings.tone = 0.8f;
        settings.mix = 0.7f;
        settings.shimmer = 1.0f;
        settings.preDelay = 0.3f;
        settings.drive = 1.0f;
        settings.mood = 0.2f;
        settings.garnish = 0;
        settings.room = 12;
        settings.flanger = true;
        return settings;
    }

    // An engine that has been playing at those settings.
    void SetUp() override
    {
        apply (engine, busy());
        engine.prepare (sampleRate, blockSize);
        auto audio = renderNoise (engine, 2, 48000, 0.5f);
    }

    TavroReverb engine;
    const TavroReverbInspector inspect { engine };
};

TEST_F (TavroReverbReset, ClearsSignalStateAndDrive)
{
    engine.reset();

    for (const auto* line : inspect.delayLines())
    {
        EXPECT_TRUE (isSilent (line->contents()));
        EXPECT_EQ (line->writePosition(), 0);
    }

    for (const auto* swept : { &inspect.roomModLine(), &inspect.flangerLine(), &inspect.cherryLine() })
        EXPECT_EQ (swept->lfoPhase(), 0.0f);

    EXPECT_EQ (inspect.shimmer().readHead (0), 0.0f);
    EXPECT_EQ (inspect.shimmer().readHead (1), 0.0f);
    EXPECT_EQ (inspect.lemonPrev (0), 0.0f);

    // The drive starts again from nothing: from here on the engine sounds
    // as one settled at the same settings without drive, reset alike, whose
    // drive is then turned up; their signal state is as clear.
    Settings withoutDrive = busy();
    withoutDrive.drive = 0.0f;
    TavroReverb twin;
    prepareSettled (twin, withoutDrive);
    twin.targetDrive = busy().drive;

    expectSameAudio (renderNoise (engine, 2, 48000, 0.5f, 7), renderNoise (twin, 2, 48000, 0.5f, 7));

    // Every filter and the core start from rest: silence in, silence out.
    engine.reset();
    engine.targetDrive = 0.0f;
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    engine.process (block);
    EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (TavroReverbReset, KeepsDesignsSizesAndSmoothedControls)
{
    const auto toneDesign = inspect.toneShelf (0).coefficients;
    const auto lowPassDesign = inspect.roomLowPass (1).coefficients;
    const auto moodDesign = inspect.moodHighShelf (0).coefficients;
    const auto params = inspect.coreSettings();
    const auto preDelay = inspect.preDelaySamples();

    engine.reset();

    EXPECT_EQ (inspect.toneShelf (0).coefficients, toneDesign);
    EXPECT_EQ (inspect.roomLowPass (1).coefficients, lowPassDesign);
    EXPECT_EQ (inspect.moodHighShelf (0).coefficients, moodDesign);
    EXPECT_EQ (inspect.shimmer().length(), 24000);

    // A block after the reset plays on at the smoothed controls: the mix (a
    // dry sample at the block's end leaves at sqrt (1 - 0.9 x 0.7)), and the
    // size, decay, pre-delay and tone, whose settings and designs would move
    // with them. Nothing needs memory again.
    auto block = juce::AudioBuffer<float> (2, blockSize);
    block.clear();
    block.setSample (0, blockSize - 1, 0.5f);
    AllocationCounter::Scope allocations;
    engine.process (block);
    EXPECT_EQ (allocations.count(), 0);

    EXPECT_EQ (block.getSample (0, blockSize - 1), 0.5f * std::sqrt (1.0f - 0.9f * 0.7f));
    EXPECT_EQ (inspect.toneShelf (0).coefficients, toneDesign);
    EXPECT_EQ (inspect.coreSettings().roomSize, params.roomSize);
    EXPECT_EQ (inspect.coreSettings().damping, params.damping);
    EXPECT_EQ (inspect.preDelaySamples(), preDelay);
}

TEST (TavroReverbLifecycle, EmptyBlocksChangeNothing)
{
    // An engine handed empty blocks plays on exactly as its twin that never
    // saw them.
    TavroReverb engine, twin;

    for (auto* e : { &engine, &twin })
    {
        e->prepare (48000.0, 512);
        e->targetSize = 1.0f;
        e->flangerOn = true;
    }

    juce::AudioBuffer<float> noSamples (2, 0);
    juce::AudioBuffer<float> noChannels (0, 64);
    engine.process (noSamples);
    engine.process (noChannels);

    expectSameAudio (renderNoise (engine, 2, 4096, 0.5f), renderNoise (twin, 2, 4096, 0.5f));
}
