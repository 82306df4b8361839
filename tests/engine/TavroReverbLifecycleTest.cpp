// Construction, prepare and reset of the engine: what sizes and designs a
// prepare leaves behind, and what a reset clears and keeps.
#include "EngineTestSupport.h"
#include "TavroReverbInspector.h"

#include <gtest/gtest.h>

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

        const std::pair<const juce::AudioBuffer<float>*, int> lines[] = {
            { &inspect.preDelayLine(), expected.preDelay },
            { &inspect.roomModLine(), expected.roomMod },
            { &inspect.shimmerLine(), expected.shimmer },
            { &inspect.flangerLine(), expected.flanger },
            { &inspect.cherryLine(), expected.cherry },
        };

        for (const auto& [line, length] : lines)
        {
            EXPECT_EQ (line->getNumChannels(), 2);
            EXPECT_EQ (line->getNumSamples(), length);
        }
    }
}

TEST (TavroReverbLifecycle, DryBufferHoldsAtLeastThirtyTwoSamples)
{
    for (const auto& [maximumBlock, expected] : { std::pair { 16, 32 }, std::pair { 1, 32 }, std::pair { 2048, 2048 } })
    {
        TavroReverb engine;
        engine.prepare (48000.0, maximumBlock);
        const TavroReverbInspector inspect (engine);
        EXPECT_EQ (inspect.dryBuffer().getNumChannels(), 2);
        EXPECT_EQ (inspect.dryBuffer().getNumSamples(), expected) << "maximum block " << maximumBlock;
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

        for (const auto& params : { inspect.coreParams(), inspect.coreSettings() })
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

        EXPECT_FLOAT_EQ (inspect.lastTone(), 0.55f);
        EXPECT_EQ (inspect.lastRoom(), 6);
    }
}

TEST (TavroReverbLifecycle, PrepareAtANewRateRedesignsEverythingForIt)
{
    TavroReverb engine;
    engine.prepare (44100.0, 512);
    engine.prepare (96000.0, 512);
    const TavroReverbInspector inspect (engine);

    EXPECT_EQ (inspect.preDelaySamples(), 3663);
    EXPECT_EQ (inspect.lastMood(), -1.0f);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    engine.process (block);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_TRUE (sameDesign (inspect.shimmerHighPass (ch), Designs::makeHighPass (96000.0, 1200.0f, 0.707f)));
        EXPECT_TRUE (sameDesign (inspect.saltShelf (ch), Designs::makeHighShelf (96000.0, 6000.0f, 0.7f, 1.0f)));
        EXPECT_TRUE (sameDesign (inspect.toneShelf (ch), Designs::makeHighShelf (96000.0, 6250.0f, 0.7f, juce::Decibels::decibelsToGain (-7.5f))));
        EXPECT_TRUE (sameDesign (inspect.roomLowPass (ch), Designs::makeLowPass (96000.0, 3800.0f, 0.707f)));
        EXPECT_TRUE (sameDesign (inspect.roomHighPass (ch), Designs::makeHighPass (96000.0, 150.0f, 0.707f)));
        EXPECT_TRUE (sameDesign (inspect.moodLowShelf (ch), Designs::makeLowShelf (96000.0, 260.0f, 0.65f, 1.0f)));
        EXPECT_TRUE (sameDesign (inspect.moodHighShelf (ch), Designs::makeHighShelf (96000.0, 4200.0f, 0.65f, 1.0f)));
    }
}

class TavroReverbReset : public ::testing::Test
{
protected:
    // An engine that has been playing with every stateful stage running.
    void SetUp() override
    {
        Settings busy;
        busy.size = 0.9f;
        busy.tone = 0.8f;
        busy.mix = 0.7f;
        busy.shimmer = 1.0f;
        busy.preDelay = 0.3f;
        busy.drive = 1.0f;
        busy.mood = 0.2f;
        busy.garnish = 0;
        busy.room = 12;
        busy.flanger = true;

        apply (engine, busy);
        engine.prepare (sampleRate, blockSize);

        auto audio = renderNoise (engine, 2, 48000, 0.5f);
    }

    TavroReverb engine;
    const TavroReverbInspector inspect { engine };
};

TEST_F (TavroReverbReset, ClearsSignalStateAndDrive)
{
    engine.reset();

    for (const auto* line : { &inspect.preDelayLine(), &inspect.roomModLine(), &inspect.shimmerLine(),
                              &inspect.flangerLine(), &inspect.cherryLine() })
        EXPECT_TRUE (isSilent (*line));

    EXPECT_EQ (inspect.preDelayWritePos(), 0);
    EXPECT_EQ (inspect.roomModWritePos(), 0);
    EXPECT_EQ (inspect.shimmerWritePos(), 0);
    EXPECT_EQ (inspect.flangerWritePos(), 0);
    EXPECT_EQ (inspect.cherryWritePos(), 0);
    EXPECT_EQ (inspect.roomModPhase(), 0.0f);
    EXPECT_EQ (inspect.flangerPhase(), 0.0f);
    EXPECT_EQ (inspect.cherryPhase(), 0.0f);
    EXPECT_EQ (inspect.shimmerReadPos (0), 0.0f);
    EXPECT_EQ (inspect.shimmerReadPos (1), 0.0f);
    EXPECT_EQ (inspect.lemonPrev (0), 0.0f);
    EXPECT_EQ (inspect.smoothedDrive(), 0.0f);
    EXPECT_EQ (inspect.lastMood(), -1.0f);

    // Every filter and the core start from rest: silence in, silence out.
    engine.targetDrive = 0.0f;
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    engine.process (block);
    EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (TavroReverbReset, KeepsDesignsSizesAndSmoothedControls)
{
    const auto smoothed = std::array { inspect.smoothedSize(), inspect.smoothedDecay(), inspect.smoothedTone(), inspect.smoothedMix(),
                                       inspect.smoothedShimmer(), inspect.smoothedPreDelay(), inspect.smoothedMood() };
    const auto toneDesign = inspect.toneShelf (0).coefficients;
    const auto lowPassDesign = inspect.roomLowPass (1).coefficients;
    const auto moodDesign = inspect.moodHighShelf (0).coefficients;
    const auto params = inspect.coreParams();
    const auto preDelay = inspect.preDelaySamples();
    const auto lastTone = inspect.lastTone();

    engine.reset();

    EXPECT_EQ ((std::array { inspect.smoothedSize(), inspect.smoothedDecay(), inspect.smoothedTone(), inspect.smoothedMix(),
                             inspect.smoothedShimmer(), inspect.smoothedPreDelay(), inspect.smoothedMood() }),
               smoothed);
    EXPECT_EQ (inspect.toneShelf (0).coefficients, toneDesign);
    EXPECT_EQ (inspect.roomLowPass (1).coefficients, lowPassDesign);
    EXPECT_EQ (inspect.moodHighShelf (0).coefficients, moodDesign);
    EXPECT_EQ (inspect.coreParams().roomSize, params.roomSize);
    EXPECT_EQ (inspect.coreParams().damping, params.damping);
    EXPECT_EQ (inspect.preDelaySamples(), preDelay);
    EXPECT_EQ (inspect.lastTone(), lastTone);
    EXPECT_EQ (inspect.lastRoom(), 12);
    EXPECT_EQ (inspect.shimmerLine().getNumSamples(), 24000);
    EXPECT_EQ (inspect.dryBuffer().getNumSamples(), blockSize);
}

TEST (TavroReverbLifecycle, EmptyBlocksChangeNothing)
{
    TavroReverb engine;
    engine.prepare (48000.0, 512);
    engine.targetSize = 1.0f;
    engine.flangerOn = true;
    const TavroReverbInspector inspect (engine);

    juce::AudioBuffer<float> noSamples (2, 0);
    juce::AudioBuffer<float> noChannels (0, 64);
    engine.process (noSamples);
    engine.process (noChannels);

    EXPECT_EQ (inspect.smoothedSize(), 0.55f);
    EXPECT_EQ (inspect.flangerWritePos(), 0);
    EXPECT_EQ (inspect.shimmerWritePos(), 0);
}
