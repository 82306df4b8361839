// The block chain: smoothing, the delay-line stages, mood tilt, wet/dry mix
// and soft clip, and which state a block may move.
#include "EngineTestSupport.h"
#include "TavroReverbInspector.h"
#include "engine/DelayLineMaths.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace tavro;

using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
using namespace engine_test;

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    juce::AudioBuffer<float> impulse (int numChannels, int numSamples, float height)
    {
        juce::AudioBuffer<float> audio (numChannels, numSamples);
        audio.clear();

        for (int ch = 0; ch < numChannels; ++ch)
            audio.setSample (ch, 0, height);

        return audio;
    }

    juce::AudioBuffer<float> silence (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> audio (numChannels, numSamples);
        audio.clear();
        return audio;
    }

    bool channelIsSilent (const juce::AudioBuffer<float>& audio, int ch)
    {
        return audio.getMagnitude (ch, 0, audio.getNumSamples()) <= 0.0f;
    }

    // Root mean square of channel 0 from `start` on.
    double rmsFrom (const juce::AudioBuffer<float>& audio, int start)
    {
        double sum = 0.0;

        for (int i = start; i < audio.getNumSamples(); ++i)
            sum += juce::square (static_cast<double> (audio.getSample (0, i)));

        return std::sqrt (sum / (audio.getNumSamples() - start));
    }
}

TEST (TavroReverbChain, ControlsMoveByAlphaOncePerBlock)
{
    // Every control moves through the same smoothing; the mix is the one a
    // block shows at once. A dry sample of 0.5 at the end of the block leaves
    // scaled by the dry gain the mix has reached, sqrt (1 - 0.9 x mix) (the
    // pre-delay keeps the wet path silent there).
    const auto dryHeard = [] (TavroReverb& engine) {
        auto block = silence (2, 512);
        block.setSample (0, 511, 0.5f);
        engine.process (block);
        return block.getSample (0, 511);
    };

    TavroReverb engine;
    engine.prepare (48000.0, 512);
    engine.targetMix = 1.0f;
    const auto mix = (1.0f - juce::square (dryHeard (engine) / 0.5f)) / 0.9f;
    EXPECT_NEAR ((mix - 0.35f) / 0.65f, 0.2992f, 5.0e-5f);

    // Within 0.00001 of the target the control snaps onto it (the reset
    // clears the first block's reverb, and keeps the smoothed controls).
    settle (engine);
    engine.reset();
    EXPECT_EQ (dryHeard (engine), 0.5f * std::sqrt (1.0f - 0.9f * 1.0f));
}

TEST (TavroReverbChain, FlangerEchoLandsAtTheEndsOfItsSweep)
{
    struct Case
    {
        float phase;
        int channel;
        float delay;
    };

    // Channel 1 runs a quarter turn ahead of the stored phase.
    const Case cases[] = {
        { 0.5f * pi, 0, 316.8f }, // crest: 6.6 ms at 48 kHz
        { 0.0f, 1, 316.8f },
        { 1.5f * pi, 0, 28.8f }, // trough: 0.6 ms
        { pi, 1, 28.8f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "phase " << c.phase << " channel " << c.channel);
        TavroReverb engine;
        engine.flangerOn = true;
        engine.prepare (48000.0, 512);
        const TavroReverbInspector inspect (engine);

        const auto increment = 2.0f * pi * 0.35f / 48000.0f;
        auto preRoll = silence (2, juce::roundToInt (c.phase / increment));

        // A faint click every 0.2 s, none in the last 0.2 s: after half a
        // second of silence the engine would rest, its LFOs included, as a
        // plug-in does whose host stops calling it.
        for (int i = 9600; i < preRoll.getNumSamples() - 9600; i += 9600)
            for (int ch = 0; ch < 2; ++ch)
                preRoll.setSample (ch, i, 1.0e-4f);

        render (engine, preRoll);

        const auto start = inspect.flangerLine().writePosition();
        auto block = impulse (2, 512, 1.0f);
        engine.process (block);

        // The impulse went in trimmed to 0.6; its first echo is written back
        // split between the two samples around the delay.
        const auto& line = inspect.flangerLine().contents();
        const auto length = line.getNumSamples();
        EXPECT_NEAR (line.getSample (c.channel, start), 0.6f, 1.0e-6f);

        double weighted = 0.0, total = 0.0;

        for (int offset = juce::roundToInt (c.delay) - 5; offset <= juce::roundToInt (c.delay) + 5; ++offset)
        {
            const auto value = line.getSample (c.channel, (start + offset) % length);
            weighted += offset * value;
            total += value;
        }

        EXPECT_NEAR (total, 0.78 * 0.6, 1.0e-4);
        EXPECT_NEAR (weighted / total, c.delay, 0.03);
        EXPECT_LT (c.delay, length);
    }
}

TEST (TavroReverbChain, RoomModulationRunsOnlyInModulatedRoomsAndStaysInsideItsLine)
{
    for (const auto room : { 10, 12 }) // CLOSET, THE VOID
    {
        SCOPED_TRACE (room);
        Settings settings;
        settings.room = room;
        TavroReverb engine;
        prepareSettled (engine, settings);
        const TavroReverbInspector inspect (engine);

        juce::AudioBuffer<float> audio (2, 512);
        fillWithNoise (audio, 0.5f);
        engine.process (audio);

        if (room == 10)
        {
            EXPECT_EQ (inspect.roomModLine().lfoPhase(), 0.0f);
            EXPECT_EQ (inspect.roomModLine().writePosition(), 0);
        }
        else
        {
            EXPECT_NEAR (inspect.roomModLine().lfoPhase(), 512.0f * 2.0f * pi * 0.3f / 48000.0f, 1.0e-6f);
            EXPECT_EQ (inspect.roomModLine().writePosition(), 512 % 384);
        }
    }

    // THE VOID's 7 ms depth at 48 kHz sweeps from 1 to 337 samples of 384.
    const auto half = 7.0f / 2.0f * 0.001f * 48000.0f;
    EXPECT_FLOAT_EQ (tavro::sweptDelay (-1.0f, half), 1.0f);
    EXPECT_FLOAT_EQ (tavro::sweptDelay (1.0f, half), 337.0f);
    EXPECT_LT (tavro::sweptDelay (1.0f, half), 384.0f);
}

TEST (TavroReverbChain, ShimmerHeadsCrossFadeOverHalfTheLine)
{
    // At 48 kHz the shimmer line holds 24000 samples; a quarter is 6000.
    const std::pair<float, float> cases[] = {
        { 6000.0f, 1.0f },
        { 3000.0f, 0.5f },
        { 9000.0f, 0.5f },
        { 0.0f, 0.0f },
        { 12000.0f, 0.0f },
        { 18000.0f, 0.0f },
    };

    for (const auto& [distance, weight] : cases)
        EXPECT_FLOAT_EQ (tavro::shimmerHeadWeight (distance, 24000.0f / 4.0f), weight) << "distance " << distance;
}

TEST (TavroReverbChain, ShimmerOffRecordsTheSoundAndHoldsItsHeads)
{
    Settings settings;
    settings.shimmer = 1.0f;
    settings.mix = 1.0f;
    TavroReverb engine;
    prepareSettled (engine, settings);
    const TavroReverbInspector inspect (engine);

    // Not a whole number of turns of the heads, which move two samples a sample.
    auto audio = renderNoise (engine, 2, 47000, 0.5f);
    EXPECT_GT (inspect.shimmer().readHead (0), 0.0f);

    engine.targetShimmer = 0.0f;
    settle (engine);

    const juce::AudioBuffer<float> before (inspect.shimmer().contents());
    const auto heads = std::pair { inspect.shimmer().readHead (0), inspect.shimmer().readHead (1) };
    const auto start = inspect.shimmer().writePosition();
    const auto input = noise (2, 512, 0.2f, 2);
    auto block = input;
    engine.process (block);

    EXPECT_EQ (std::pair (inspect.shimmer().readHead (0), inspect.shimmer().readHead (1)), heads);
    EXPECT_EQ (inspect.shimmer().writePosition(), (start + 512) % 24000);

    // What the write position passed now holds the wet sound of the block
    // (at mix 1, flat mood and no drive: the output less the dry share, over
    // the wet gain); the rest of the line is as it was.
    const auto dryGain = std::sqrt (0.1f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 24000; ++i)
        {
            const auto passed = (i - start + 24000) % 24000;

            if (passed < 512)
                ASSERT_NEAR (inspect.shimmer().contents().getSample (ch, i), (block.getSample (ch, passed) - dryGain * input.getSample (ch, passed)) / 0.62f, 1.0e-4f) << ch << " " << i;
            else
                ASSERT_EQ (inspect.shimmer().contents().getSample (ch, i), before.getSample (ch, i)) << ch << " " << i;
        }
}

TEST (TavroReverbChain, MoodTiltsAroundAFlatMiddle)
{
    struct Case
    {
        float mood, bass, treble;
    };

    const Case cases[] = { { 0.0f, 4.0f, -4.0f }, { 0.5f, 0.0f, 0.0f }, { 1.0f, -4.0f, 4.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mood);
        Settings settings;
        settings.mood = c.mood;
        TavroReverb engine;
        prepareSettled (engine, settings);
        auto block = silence (2, 512);
        engine.process (block);
        const TavroReverbInspector inspect (engine);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (decibelsAt (inspect.moodLowShelf (ch), 10.0), c.bass, 0.01f);
            EXPECT_NEAR (decibelsAt (inspect.moodLowShelf (ch), 20000.0), 0.0f, 0.01f);
            EXPECT_NEAR (decibelsAt (inspect.moodHighShelf (ch), 23000.0), c.treble, 0.01f);
            EXPECT_NEAR (decibelsAt (inspect.moodHighShelf (ch), 20.0), 0.0f, 0.01f);
        }
    }
}

TEST (TavroReverbChain, MoodMovesOfAThousandthOrLessKeepTheShelves)
{
    TavroReverb engine;
    prepareSettled (engine, {});
    auto block = silence (2, 512);
    engine.process (block);
    const TavroReverbInspector inspect (engine);
    const auto design = inspect.moodHighShelf (0).coefficients;

    engine.targetMood = 0.5009f;
    settle (engine);
    EXPECT_EQ (inspect.moodHighShelf (0).coefficients, design);

    engine.targetMood = 0.502f;
    settle (engine);
    EXPECT_NE (inspect.moodHighShelf (0).coefficients, design);
}

TEST (TavroReverbChain, MixSetsDryAndWetGains)
{
    struct Case
    {
        float mix, hyperMix, dryGain, wetGain;
    };

    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f, 0.0f },
        { 0.45f, 1.0f, 0.771f, 0.416f },
        { 0.45f, 1.4f, 0.771f, 0.582f },
        { 1.0f, 1.0f, 0.316f, 0.62f },
        { 1.0f, 1.4f, 0.316f, 0.868f },
        { 1.0f, 2.0f, 0.316f, 0.868f }, // the multiplier counts up to 1.4
    };

    // The wet path does not depend on the mix, so every case renders the
    // same wet signal; before the pre-delay has passed only the dry impulse
    // is heard.
    std::vector<double> wetLevels;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mix " << c.mix << " hyper " << c.hyperMix);
        Settings settings;
        settings.mix = c.mix;
        settings.hyperMix = c.hyperMix;
        TavroReverb engine;
        prepareSettled (engine, settings);

        auto audio = impulse (2, 48000, 0.5f);
        render (engine, audio);

        EXPECT_NEAR (audio.getSample (0, 0), 0.5f * c.dryGain, 5.0e-4f);

        if (c.wetGain > 0.0f)
            wetLevels.push_back (rmsFrom (audio, 1) / c.wetGain);
        else
            EXPECT_EQ (rmsFrom (audio, 1), 0.0);
    }

    for (const auto level : wetLevels)
        EXPECT_NEAR (level / wetLevels.front(), 1.0, 2.0e-3);
}

TEST (TavroReverbChain, DryMixOnlyPassesTheUntrimmedInputThroughTheSoftClip)
{
    Settings dry;
    dry.mix = 0.0f;
    TavroReverb engine;
    prepareSettled (engine, dry);
    const TavroReverbInspector inspect (engine);

    const std::pair<float, float> cases[] = {
        // clang-format off
        { 0.3f, 0.3f },   { 0.9f, 0.9f },     { -0.9f, -0.9f },    { 1.2f, 0.99998f }, { -1.2f, -0.99998f },
        { 2.0f, 1.0f },   { -2.0f, -1.0f },   { 1.0e9f, 1.0f },    { 0.94f, 0.94f },
        // clang-format on
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
    };

    juce::AudioBuffer<float> block (1, static_cast<int> (std::size (cases)));

    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, cases[i].first);

    engine.process (block);

    for (int i = 0; i < block.getNumSamples(); ++i)
        EXPECT_NEAR (block.getSample (0, i), cases[i].second, 1.0e-5f) << "input " << cases[i].first;

    EXPECT_EQ (block.getSample (0, 5), 1.0f);
    // The wet path ran all the same.
    EXPECT_EQ (inspect.preDelay().writePosition(), block.getNumSamples());
}

TEST (TavroReverbChain, StagesThatAreOffDoNotAdvance)
{
    Settings closet;
    closet.room = 10; // no pre-delay base, no modulation
    closet.preDelay = 0.05f;
    TavroReverb engine;
    prepareSettled (engine, closet);
    const TavroReverbInspector inspect (engine);

    auto audio = renderNoise (engine, 2, 24000, 0.5f);

    EXPECT_EQ (inspect.preDelaySamples(), 480);
    EXPECT_EQ (inspect.flangerLine().writePosition(), 0);
    EXPECT_EQ (inspect.flangerLine().lfoPhase(), 0.0f);
    EXPECT_EQ (inspect.roomModLine().writePosition(), 0);

    // Pre-delay down to nothing: the line still records the trimmed input,
    // so that a pre-delay raised later glides into what was just played.
    engine.targetPreDelay = 0.0f;
    settle (engine);
    ASSERT_EQ (inspect.preDelaySamples(), 0);
    const auto position = inspect.preDelay().writePosition();
    const auto length = inspect.preDelay().length();
    const auto input = noise (2, 512, 0.5f, 2);
    auto block = input;
    engine.process (block);

    EXPECT_EQ (inspect.preDelay().writePosition(), (position + 512) % length);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (inspect.preDelay().contents().getSample (ch, (position + i) % length), 0.6f * input.getSample (ch, i));
}

TEST (TavroReverbChain, OneChannelBlocksTouchOnlyChannelZero)
{
    for (int garnish = 0; garnish < 5; ++garnish)
    {
        SCOPED_TRACE (garnish);
        // Chamber in RED ROOM has full width, so the core does not cross
        // channel 0's ringing over into channel 1.
        Settings everything;
        everything.algorithm = 2;
        everything.flanger = true;
        everything.shimmer = 1.0f;
        everything.drive = 1.0f;
        everything.garnish = garnish;
        everything.mood = 0.2f;
        TavroReverb engine;
        prepareSettled (engine, everything);
        settle (engine); // brings the drive back up after the reset
        const TavroReverbInspector inspect (engine);
        const auto secondHead = inspect.shimmer().readHead (1);
        const auto secondSaltDesign = inspect.saltShelf (1).coefficients;

        // A new drive, so that Salt designs a new shelf while in mono.
        engine.targetDrive = 0.9f;
        auto mono = renderNoise (engine, 1, 48000, 0.5f);

        for (const auto* line : inspect.delayLines())
            EXPECT_TRUE (channelIsSilent (line->contents(), 1));

        EXPECT_EQ (inspect.shimmer().readHead (1), secondHead);
        EXPECT_EQ (inspect.lemonPrev (1), 0.0f);
        EXPECT_EQ (inspect.saltShelf (1).coefficients, secondSaltDesign);

        // Every filter of channel 1 is still at rest. The reverb core is the
        // exception: it runs both its sides on the one channel, as a stereo
        // block with identical channels would (hosts change the layout only
        // through a new prepare, which clears it).
        EXPECT_TRUE (inspect.filtersAtRest (1));
        EXPECT_FALSE (inspect.filtersAtRest (0));
    }
}

TEST (TavroReverbChain, BlocksLongerThanPreparedAreProcessedCompletely)
{
    Settings dry;
    dry.mix = 0.0f;
    TavroReverb engine;
    apply (engine, dry);
    engine.prepare (48000.0, 256);
    settle (engine, 2, 256);

    juce::AudioBuffer<float> input (2, 4096);
    fillWithNoise (input, 0.5f);
    juce::AudioBuffer<float> block (input);
    engine.process (block);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (block.getSample (ch, i), input.getSample (ch, i)) << ch << " " << i;
}

TEST (TavroReverbChain, ShimmerAtFullAddsTheOctaveAboveAndNothingAtZero)
{
    std::map<float, double> octaveShare;

    for (const auto shimmer : { 0.0f, 1.0f })
    {
        Settings settings;
        settings.mix = 1.0f;
        settings.shimmer = shimmer;
        TavroReverb engine;
        prepareSettled (engine, settings);

        juce::AudioBuffer<float> audio (2, 2 * 48000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 0.3f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sampleRate)));

        render (engine, audio);
        octaveShare[shimmer] = powerAt (audio, 0, 48000, 880.0) / powerAt (audio, 0, 48000, 440.0);
    }

    EXPECT_LT (octaveShare[0.0f], 1.0e-6) << octaveShare[0.0f];
    EXPECT_GT (octaveShare[1.0f], 1.0e-3) << octaveShare[1.0f];
}

namespace
{
    // CLOSET has no pre-delay base and no modulation, so its wet path is the same
    // at any moment: what a stage in front of the core does shows unchanged in
    // the response, fully wet.
    juce::AudioBuffer<float> closetImpulseResponse (Settings settings, int numChannels, int numSamples)
    {
        settings.room = 10;
        settings.mix = 1.0f;
        TavroReverb engine;
        prepareSettled (engine, settings);
        auto audio = impulse (numChannels, numSamples, 0.5f);
        render (engine, audio);
        return audio;
    }
} // namespace

TEST (TavroReverbChain, PreDelayShiftsTheWetSignalByWholeSamples)
{
    // The pre-delay alone sets when the wet arrives.
    const auto impulseResponse = [] (float preDelay) {
        Settings settings;
        settings.preDelay = preDelay;
        return closetImpulseResponse (settings, 2, 48000);
    };

    const auto undelayed = impulseResponse (0.0f);

    for (const auto& [preDelay, samples] : { std::pair { 0.1f, 960 }, std::pair { 0.5f, 4800 } })
    {
        SCOPED_TRACE (preDelay);
        const auto delayed = impulseResponse (preDelay);
        EXPECT_EQ (delayed.getSample (0, 0), undelayed.getSample (0, 0)); // the dry impulse is not delayed
        EXPECT_EQ (delayed.getMagnitude (0, 1, samples), 0.0f);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 1; i + samples < delayed.getNumSamples(); ++i)
                ASSERT_NEAR (delayed.getSample (ch, i + samples), undelayed.getSample (ch, i), 1.0e-6f) << ch << " " << i;
    }
}

TEST (TavroReverbChain, FlangerBlendsAQuarterDirectWithThreeQuartersEcho)
{
    // What the flanger does to the input shows in the reverb it feeds: a
    // quarter of the reverb at once, then three quarters of it again 3.6 ms
    // (172.8 samples) later, where a fresh flanger's sweep starts.
    const auto impulseResponse = [] (bool flanger) {
        Settings settings;
        settings.flanger = flanger;
        // Mono: in stereo the core would mix in channel 1's flanger, whose
        // sweep starts a quarter turn further on.
        return closetImpulseResponse (settings, 1, 8192);
    };

    const auto plain = impulseResponse (false);
    const auto flanged = impulseResponse (true);

    int start = 1;
    while (std::abs (plain.getSample (0, start)) < 1.0e-9f)
        ++start;

    for (int i = 1; i < start + 170; ++i)
        ASSERT_NEAR (flanged.getSample (0, i), 0.25f * plain.getSample (0, i), 1.0e-6f) << i;

    double cross = 0.0, power = 0.0;

    for (int i = start + 174; i < start + 2 * 172; ++i)
    {
        const auto echo = flanged.getSample (0, i) - 0.25 * plain.getSample (0, i);
        const auto shifted = 0.2 * plain.getSample (0, i - 172) + 0.8 * plain.getSample (0, i - 173);
        cross += echo * shifted;
        power += shifted * shifted;
    }

    EXPECT_NEAR (cross / power, 0.75, 0.03);
}

// JUCE's core feeds its combs left plus right in stereo but the one channel
// alone in mono, and leaves out the other side's combs: about 6 dB less
// reverb in mono. A mono block must sound exactly like either channel of a
// stereo block that carries the same signal on both, in rooms of every width.
TEST (TavroReverbChain, MonoSoundsLikeStereoWithIdenticalChannels)
{
    struct Case
    {
        const char* name;
        int room, algorithm;
        bool everyStage;
    };

    const Case cases[] = {
        { "RED ROOM, plate", 6, 0, false },
        { "CLOSET, plate: width 0.03", 10, 0, false },
        { "SMOKE, spring", 1, 1, true },
        { "JUKEBOX, hall", 2, 3, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings settings;
        settings.room = c.room;
        settings.algorithm = c.algorithm;
        settings.mix = 1.0f;

        // Every stage but the flanger, whose sweep runs a quarter turn apart
        // on the two channels and so makes them differ before the core.
        if (c.everyStage)
        {
            settings.shimmer = 0.7f;
            settings.preDelay = 0.3f;
            settings.mood = 0.3f;
            settings.drive = 0.9f;
            settings.garnish = 4;
        }

        TavroReverb mono, stereo;
        prepareSettled (mono, settings);
        prepareSettled (stereo, settings);

        auto monoAudio = noise (1, 48000, 0.3f);
        juce::AudioBuffer<float> stereoAudio (2, monoAudio.getNumSamples());

        for (int ch = 0; ch < 2; ++ch)
            stereoAudio.copyFrom (ch, 0, monoAudio, 0, 0, monoAudio.getNumSamples());

        monoAudio.clear (24000, 24000);
        stereoAudio.clear (24000, 24000);
        render (mono, monoAudio);
        render (stereo, stereoAudio);

        const auto tailLevel = [] (const juce::AudioBuffer<float>& audio) {
            return juce::Decibels::gainToDecibels (audio.getRMSLevel (0, 24000 + 2400, 12000));
        };

        EXPECT_NEAR (tailLevel (monoAudio), tailLevel (stereoAudio), 0.5f);

        for (int i = 0; i < monoAudio.getNumSamples(); ++i)
            ASSERT_EQ (monoAudio.getSample (0, i), stereoAudio.getSample (0, i)) << "sample " << i;
    }
}
