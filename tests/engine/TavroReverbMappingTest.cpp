// How the smoothed controls, the room and the algorithm reach the core, the
// pre-delay and the tone and room filters.
#include "EngineTestSupport.h"
#include "SameAudio.h"
#include "TavroReverbInspector.h"

#include <gtest/gtest.h>

using namespace tavro;

using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
using namespace engine_test;

namespace
{
    std::array<float, 6> toneDesign (float t, double rate = sampleRate)
    {
        return Designs::makeHighShelf (rate, 1000.0f + 15000.0f * t, 0.7f, juce::Decibels::decibelsToGain (30.0f * t - 18.0f));
    }
}

TEST (TavroReverbMapping, PreDelayFollowsRoomSizeAndControlUpToTheLineLength)
{
    struct Case
    {
        int room;
        float size, preDelay;
        double rate;
        int expected;
    };

    const Case cases[] = {
        { 12, 1.0f, 1.0f, 44100.0, 11024 }, // THE VOID asks for 488 ms and gets the line less one sample
        { 12, 1.0f, 1.0f, 48000.0, 11999 },
        // clang-format off
        { 10, 1.0f, 0.0f, 48000.0, 0 },     // CLOSET has no pre-delay base
        { 10, 1.0f, 0.5f, 48000.0, 4800 },  // ... so only the control counts: 100 ms
        { 9, 0.0f, 0.0f, 48000.0, 2304 },   // CHAPEL: 120 ms x 0.4
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "room " << c.room << " size " << c.size << " pre-delay " << c.preDelay << " at " << c.rate);
        Settings settings;
        settings.room = c.room;
        settings.size = c.size;
        settings.preDelay = c.preDelay;

        TavroReverb engine;
        prepareSettled (engine, settings, c.rate);
        EXPECT_EQ (TavroReverbInspector (engine).preDelaySamples(), c.expected);
    }
}

TEST (TavroReverbMapping, ControlsOutsideTheTablesUseTheNearestRow)
{
    struct Case
    {
        int room, algorithm;
        int sameRoom, sameAlgorithm;
    };

    const Case cases[] = { { 20, 7, 12, 3 }, { -4, -1, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "room " << c.room << " algorithm " << c.algorithm);
        Settings outside;
        outside.room = c.room;
        outside.algorithm = c.algorithm;
        Settings inside = outside;
        inside.room = c.sameRoom;
        inside.algorithm = c.sameAlgorithm;

        TavroReverb a, b;
        prepareSettled (a, outside);
        prepareSettled (b, inside);

        // The same room and algorithm to the bit: the same sound.
        expectSameAudio (renderNoise (a, 2, 48000, 0.5f), renderNoise (b, 2, 48000, 0.5f));
    }
}

TEST (TavroReverbMapping, RoomChangeGlidesRoomFiltersAndToneShelfToTheNewRoom)
{
    TavroReverb engine;
    prepareSettled (engine, {});
    const TavroReverbInspector inspect (engine);

    engine.roomIndex = 0; // LOBBY: tone offset 0.25, low-pass 10500 Hz, high-pass 70 Hz
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    engine.process (block);

    // On the way after one block; there after the 40 ms glide.
    EXPECT_FALSE (sameDesign (inspect.roomLowPass (0), Designs::makeLowPass (sampleRate, 10500.0f, 0.707f)));

    for (int i = 0; i < 3; ++i)
        engine.process (block);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_TRUE (sameDesign (inspect.toneShelf (ch), toneDesign (0.8f)));
        EXPECT_TRUE (sameDesign (inspect.roomLowPass (ch), Designs::makeLowPass (sampleRate, 10500.0f, 0.707f)));
        EXPECT_TRUE (sameDesign (inspect.roomHighPass (ch), Designs::makeHighPass (sampleRate, 70.0f, 0.707f)));
    }
}

TEST (TavroReverbMapping, ToneShelfFollowsTheToneWithRoomOffsetAndHyperTone)
{
    TavroReverb engine;
    prepareSettled (engine, {});
    const TavroReverbInspector inspect (engine);
    juce::AudioBuffer<float> block (2, blockSize);

    // A new multiplier alone waits for the next tone move.
    engine.hyperTone = 2.0f;
    block.clear();
    engine.process (block);
    EXPECT_TRUE (sameDesign (inspect.toneShelf (0), toneDesign (0.35f)));

    engine.targetTone = 0.6f;
    settle (engine);
    // The last design happened once the glide came within 0.0001 of 0.6.
    // RED ROOM's tone offset -0.2: (0.6 - 0.2) x 2 = 0.8, a shelf of
    // 30 x 0.8 - 18 = +6 dB (within 0.006 dB for the last 0.0001 of glide).
    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (decibelsAt (inspect.toneShelf (ch), 23900.0), 6.0f, 0.02f);
        EXPECT_NEAR (decibelsAt (inspect.toneShelf (ch), 20.0), 0.0f, 0.01f);
    }

    // The shelf tops out at 16 kHz and +12 dB.
    engine.targetTone = 1.0f;
    settle (engine);
    EXPECT_TRUE (sameDesign (inspect.toneShelf (0), toneDesign (1.0f)));
}

TEST (TavroReverbMapping, HyperSizeAndDecayReachTheCoreInTheNextBlock)
{
    TavroReverb engine;
    Settings chamber;
    chamber.algorithm = 2;
    chamber.size = 0.3f;
    chamber.decay = 0.1f;
    prepareSettled (engine, chamber);
    const TavroReverbInspector inspect (engine);

    engine.hyperSize = 1.5f;
    engine.hyperDecay = 1.5f;
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    engine.process (block);

    // Chamber, RED ROOM: size (0.3 + 0.3) x 1.5; decay (0.1 + 0.52) x 1.5 = 0.93.
    EXPECT_NEAR (inspect.coreSettings().roomSize, 0.9f, 1.0e-5f);
    EXPECT_NEAR (inspect.coreSettings().damping, 0.12f + 0.07f, 1.0e-5f);
}
