// The end of a tail: once the input has gone silent and the tail has died
// away, the engine answers exact zeros (JUCE's core alone would hold a faint
// floor for good), and sound returns with the first block of input.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace tavro;
using namespace engine_test;

namespace
{
    // The first sample from which the output is exactly zero to the end, or
    // the length when the end is not silent.
    int silentFrom (const juce::AudioBuffer<float>& audio)
    {
        auto from = audio.getNumSamples();

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            int i = audio.getNumSamples();

            while (i > 0 && juce::exactlyEqual (audio.getSample (ch, i - 1), 0.0f))
                --i;

            from = ch == 0 ? i : juce::jmax (from, i);
        }

        return from;
    }

    // Loud noise for a second, then silence for `seconds`.
    juce::AudioBuffer<float> burstThenSilence (TavroReverb& engine, double seconds)
    {
        auto audio = noise (2, static_cast<int> ((1.0 + seconds) * sampleRate), 0.5f);
        audio.clear (static_cast<int> (sampleRate), audio.getNumSamples() - static_cast<int> (sampleRate));
        render (engine, audio);
        return audio;
    }

    // The defaults (a floor near -126 dBFS), and settings whose floor sits
    // between -120 and -100 dBFS, where only the long wait ends it.
    std::vector<std::pair<const char*, Settings>> floorCases()
    {
        Settings alley;
        alley.room = 3;
        alley.algorithm = 1;
        alley.size = 0.97f;
        alley.decay = 0.58f;
        alley.drive = 1.0f;
        alley.garnish = 2;
        alley.mix = 0.99f;

        Settings theVoid;
        theVoid.room = 12;
        theVoid.size = 0.25f;
        theVoid.decay = 0.09f;
        theVoid.drive = 0.78f;
        theVoid.garnish = 3;
        theVoid.mix = 0.3f;

        Settings lobby;
        lobby.room = 0;
        lobby.algorithm = 1;
        lobby.size = 0.06f;
        lobby.decay = 0.7f;
        lobby.drive = 0.63f;
        lobby.garnish = 4;
        lobby.mix = 0.63f;

        return { { "defaults", Settings {} }, { "ALLEY, spring, Lemon", alley }, { "THE VOID, Salt", theVoid }, { "LOBBY, Honey", lobby } };
    }
}

TEST (TavroReverbTailSleep, TailEndsInExactZeros)
{
    juce::ScopedNoDenormals noDenormals;

    for (const auto& [name, settings] : floorCases())
    {
        SCOPED_TRACE (name);
        TavroReverb engine;
        prepareSettled (engine, settings);
        settle (engine); // brings the drive back up after the reset
        const auto audio = burstThenSilence (engine, 20.0);
        const auto from = silentFrom (audio);

        ASSERT_LT (from, audio.getNumSamples()) << "the output never became silent";

        // Silent only after the tail had faded below -100 dBFS.
        const auto lastSecond = juce::jmax (static_cast<int> (sampleRate), from - static_cast<int> (sampleRate));
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LT (audio.getMagnitude (ch, lastSecond, from - lastSecond), 1.0e-5f);

        std::cout << name << ": exact zeros from " << from / sampleRate - 1.0 << " s after the input stopped\n";
    }
}

TEST (TavroReverbTailSleep, SoundReturnsWithTheFirstBlockOfInput)
{
    juce::ScopedNoDenormals noDenormals;
    Settings settings;
    TavroReverb engine;
    prepareSettled (engine, settings);
    const auto tail = burstThenSilence (engine, 10.0);
    ASSERT_LT (silentFrom (tail), tail.getNumSamples());

    // Input that starts half-way into a block. Until the wet signal arrives,
    // after RED ROOM's pre-delay of 1832 samples, the output is the dry
    // signal alone, over what is left of the old tail, below -100 dBFS.
    auto input = noise (2, 4096, 0.3f, 7);
    input.clear (0, 256);
    auto output = input;
    render (engine, output);
    const auto dryGain = std::sqrt (1.0f - 0.9f * settings.mix);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 1800; ++i)
            ASSERT_NEAR (output.getSample (ch, i), dryGain * input.getSample (ch, i), 1.0e-5f) << "channel " << ch << ", sample " << i;

        EXPECT_GT (output.getRMSLevel (ch, 2048, 2048), 0.1f);
    }
}
