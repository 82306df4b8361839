// A NaN or an infinity stored into any float control field never reaches the
// sound: the engine carries on with the last good value and follows the next
// good one.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavro;
using namespace engine_test;

// Each of the twelve float controls gets NaN, +infinity and -infinity in turn. Two engines with
// the same settings play the same noise, and only one is handed the bad value. Their outputs must
// stay equal sample for sample, and again once both receive the same good value.
TEST (TavroReverbNonFiniteControls, KeepTheLastGoodValue)
{
    using Field = std::atomic<float> TavroReverb::*;

    struct Case
    {
        const char* name;
        // A pointer to an atomic float member, so one table reaches every control through
        // engine.*field.
        Field field;
        float next;
    };

    const Case cases[] = {
        // clang-format off
        { "size", &TavroReverb::targetSize, 0.9f },          { "decay", &TavroReverb::targetDecay, 0.1f },
        { "tone", &TavroReverb::targetTone, 0.9f },          { "mix", &TavroReverb::targetMix, 0.6f },
        { "shimmer", &TavroReverb::targetShimmer, 1.0f },    { "pre-delay", &TavroReverb::targetPreDelay, 0.7f },
        { "drive", &TavroReverb::targetDrive, 0.6f },        { "mood", &TavroReverb::targetMood, 0.9f },
        { "hyper size", &TavroReverb::hyperSize, 1.6f },     { "hyper decay", &TavroReverb::hyperDecay, 1.6f },
        { "hyper tone", &TavroReverb::hyperTone, 1.6f },     { "hyper mix", &TavroReverb::hyperMix, 1.3f },
        // clang-format on
    };

    // Every stage running, so that every control is heard.
    Settings settings;
    settings.shimmer = 0.5f;
    settings.preDelay = 0.3f;
    settings.drive = 0.9f;
    settings.mood = 0.3f;
    settings.flanger = true;
    settings.hyperSize = settings.hyperDecay = settings.hyperTone = settings.hyperMix = 1.2f;

    for (const auto& [name, field, next] : cases)
    {
        for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE (testing::Message() << name << " = " << bad);
            // Fresh engines for every control and bad value, so no earlier case leaves state
            // behind.
            TavroReverb reference, engine;
            prepareSettled (reference, settings);
            prepareSettled (engine, settings);

            juce::AudioBuffer<float> a (2, 24000), b (2, 24000);
            fillWithNoise (a, 0.5f);
            fillWithNoise (b, 0.5f);
            render (reference, a);
            render (engine, b);

            (engine.*field) = bad;
            fillWithNoise (a, 0.5f, 2);
            fillWithNoise (b, 0.5f, 2);
            render (reference, a);
            render (engine, b);

            // ASSERT_EQ returns from this lambda only, so each check stops at its first differing
            // sample and names it, and the test goes on.
            const auto expectSame = [&] {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < a.getNumSamples(); ++i)
                        ASSERT_EQ (b.getSample (ch, i), a.getSample (ch, i)) << "channel " << ch << ", sample " << i;
            };

            // Exact equality: the bad value may not move the output by even one bit.
            expectSame();

            // A good value afterwards is followed again.
            (reference.*field) = next;
            (engine.*field) = next;
            // Both engines now get the same good value and the same noise, so equal output means
            // the engine dropped the held value and followed the new one just as the reference
            // did.
            fillWithNoise (a, 0.5f, 3);
            fillWithNoise (b, 0.5f, 3);
            render (reference, a);
            render (engine, b);
            expectSame();
        }
    }
}
