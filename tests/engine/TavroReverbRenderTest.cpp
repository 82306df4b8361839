// Properties of the rendered sound that hold whatever the settings: silence
// stays silent, tails follow size and decay, nothing leaves the engine that
// is not a finite sample within full scale, and even the longest tail dies.
#include "EngineTestSupport.h"
#include "TavroReverbInspector.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numeric>

using namespace tavro;
using namespace engine_test;

namespace
{
    // Every stage running, every control at its longest or loudest.
    Settings everythingOn (int garnish)
    {
        Settings s;
        s.size = 1.0f;
        s.decay = 1.0f;
        s.mix = 1.0f;
        s.shimmer = 1.0f;
        s.preDelay = 1.0f;
        s.drive = 1.0f;
        s.mood = 1.0f;
        s.tone = 1.0f;
        s.garnish = garnish;
        s.room = 12;
        s.algorithm = 3;
        s.flanger = true;
        s.hyperSize = s.hyperDecay = s.hyperTone = s.hyperMix = 2.0f;
        return s;
    }

    float peakOf (const juce::AudioBuffer<float>& audio)
    {
        return audio.getMagnitude (0, audio.getNumSamples());
    }

    // Energy per sample (both channels) of the reverb of a full-scale
    // impulse, rendered until the tail is a million times below its loudest
    // block.
    std::vector<double> impulseEnergy (TavroReverb& engine)
    {
        std::vector<double> energy;
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        block.setSample (0, 0, 1.0f);
        block.setSample (1, 0, 1.0f);
        double loudestBlock = 0.0;

        for (int n = 0; n < 10 * 48000 / blockSize; ++n)
        {
            engine.process (block);
            double blockEnergy = 0.0;

            for (int i = 0; i < blockSize; ++i)
            {
                const auto e = juce::square (static_cast<double> (block.getSample (0, i)))
                               + juce::square (static_cast<double> (block.getSample (1, i)));
                energy.push_back (e);
                blockEnergy += e;
            }

            // The first sample carries the dry impulse; the rest is reverb.
            if (n == 0)
            {
                blockEnergy -= energy.front();
                energy.front() = 0.0;
            }

            block.clear();
            loudestBlock = std::max (loudestBlock, blockEnergy);

            // Past the longest pre-delay.
            if (n * blockSize > sampleRate / 2 && blockEnergy < loudestBlock * 1.0e-6)
                break;
        }

        return energy;
    }

    // Seconds until the energy still to come falls below `threshold`: the
    // backwards-integrated tail, which unlike a momentary level does not
    // flicker with the tail's fine structure.
    double secondsUntilRemainingBelow (const std::vector<double>& energy, double threshold)
    {
        double remaining = 0.0;

        for (auto i = energy.size(); i-- > 0;)
        {
            remaining += energy[i];

            if (remaining >= threshold)
                return static_cast<double> (i) / sampleRate;
        }

        return 0.0;
    }
}

TEST (TavroReverbRender, SilenceInGivesSilenceOut)
{
    juce::ScopedNoDenormals noDenormals;
    std::vector<Settings> settings { Settings {} };

    for (int garnish = 0; garnish < 5; ++garnish)
        settings.push_back (everythingOn (garnish));

    // Nothing in the chain makes sound of its own: no offsets, no noise.
    for (const auto& setting : settings)
    {
        SCOPED_TRACE (setting.garnish);
        TavroReverb engine;
        prepareSettled (engine, setting);

        juce::AudioBuffer<float> audio (2, 48000);
        audio.clear();
        render (engine, audio);
        EXPECT_EQ (peakOf (audio), 0.0f);
    }

    // Once a loud passage at the processor's default settings has rung
    // out, what remains is far below anything audible. (On Intel, JUCE's
    // reverb rounds its comb state to steps of 2^-27 to avoid denormals, so
    // a residue around -115 dBFS stays rather than exact zeros.)
    Settings defaults;
    defaults.size = 0.6f;
    defaults.decay = 0.6f;
    defaults.tone = 0.4f;
    defaults.mix = 0.45f;
    TavroReverb engine;
    prepareSettled (engine, defaults);

    auto audio = renderNoise (engine, 2, 2 * 48000, 1.0f);

    for (int seconds = 0; seconds < 15; ++seconds)
    {
        audio.clear();
        render (engine, audio);
    }

    EXPECT_LT (peakOf (audio), juce::Decibels::decibelsToGain (-110.0f, -200.0f));
}

TEST (TavroReverbRender, TailsGrowWithSizeAndDecayInEveryRoom)
{
    const float steps[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    int comparisons = 0;

    for (int room = 0; room < 13; ++room)
    {
        for (const auto decaySweep : { false, true })
        {
            // One fixed level per sweep, taken from its shortest tail: a
            // longer tail holds more energy at every moment, so it crosses
            // that level later.
            double threshold = 0.0, previousTail = 0.0;
            float previousSetting = -1.0f;

            for (const auto step : steps)
            {
                Settings settings;
                settings.room = room;
                settings.mix = 1.0f;
                (decaySweep ? settings.decay : settings.size) = step;

                TavroReverb engine;
                prepareSettled (engine, settings);
                const TavroReverbInspector inspect (engine);
                // Size acts through the core's room size, decay through its damping.
                const auto coreSetting = decaySweep ? 1.0f - inspect.coreSettings().damping : inspect.coreSettings().roomSize;

                if (coreSetting <= previousSetting)
                    continue;

                const auto energy = impulseEnergy (engine);

                if (previousSetting < 0.0f)
                    threshold = 0.01 * std::accumulate (energy.begin(), energy.end(), 0.0);

                const auto tail = secondsUntilRemainingBelow (energy, threshold);

                if (previousSetting >= 0.0f)
                {
                    ++comparisons;
                    EXPECT_GT (tail, previousTail) << "room " << room << (decaySweep ? " decay " : " size ") << step;
                }

                previousTail = tail;
                previousSetting = coreSetting;
            }
        }
    }

    // Most rooms leave room to grow; the clamps only bite at the ends.
    EXPECT_GT (comparisons, 50);
}

TEST (TavroReverbRender, OutputIsFiniteAndWithinFullScaleForAnyInput)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto biggest = std::numeric_limits<float>::max();

    const std::pair<const char*, std::function<float (int)>> inputs[] = {
        { "loud noise", [] (int i) { return 20.0f * std::sin (0.37f * static_cast<float> (i)) * std::sin (0.011f * static_cast<float> (i)); } },
        { "largest floats", [=] (int i) { return i % 2 == 0 ? biggest : -biggest; } },
        { "NaN burst", [=] (int i) { return i % 100 == 0 ? nan : 0.5f; } },
        { "infinity", [=] (int i) { return i % 3 == 0 ? inf : 0.5f; } },
        { "minus infinity", [=] (int) { return -inf; } },
    };

    std::vector<std::pair<const char*, Settings>> settings { { "defaults", Settings {} } };

    for (int garnish = 0; garnish < 5; ++garnish)
        settings.emplace_back ("everything on", everythingOn (garnish));

    for (const auto& [inputName, input] : inputs)
    {
        for (const auto& [settingName, setting] : settings)
        {
            SCOPED_TRACE (testing::Message() << inputName << ", " << settingName << ", garnish " << setting.garnish);
            TavroReverb engine;
            prepareSettled (engine, setting);

            juce::AudioBuffer<float> audio (2, 24000);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 12000; ++i)
                    audio.setSample (ch, i, input (i + ch));

            audio.clear (12000, 12000);

            render (engine, audio);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                {
                    const auto y = audio.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= 1.0f) << "sample " << i << " is " << y;
                }
        }
    }
}

TEST (TavroReverbRender, LongestTailFallsBelowMinus100DecibelsWithinTwentySeconds)
{
    juce::ScopedNoDenormals noDenormals;
    Settings longest;
    longest.room = 12;
    longest.algorithm = 3;
    longest.size = 1.0f;
    longest.decay = 1.0f;
    longest.hyperSize = 2.0f;
    longest.hyperDecay = 2.0f;
    longest.shimmer = 1.0f;
    TavroReverb engine;
    prepareSettled (engine, longest);

    auto loud = renderNoise (engine, 2, 2 * 48000, 1.0f);

    // The end of the last block that still peaks at or above -100 dBFS.
    const auto limit = juce::Decibels::decibelsToGain (-100.0f, -200.0f);
    double lastLoud = 0.0;
    juce::AudioBuffer<float> block (2, blockSize);

    for (int n = 0; n < 25 * 48000 / blockSize; ++n)
    {
        block.clear();
        engine.process (block);

        if (peakOf (block) >= limit)
            lastLoud = (n + 1) * blockSize / sampleRate;
    }

    EXPECT_LT (lastLoud, 20.0);
}

TEST (TavroReverbRender, RecoversFromNonFiniteAndExtremeInput)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto biggest = std::numeric_limits<float>::max();

    for (const auto bad : { nan, inf, -inf, biggest })
    {
        for (int garnish = 0; garnish < 5; ++garnish)
        {
            SCOPED_TRACE (testing::Message() << "input " << bad << ", garnish " << garnish);
            TavroReverb engine;
            auto setting = everythingOn (garnish);
            setting.mix = 1.0f;
            prepareSettled (engine, setting);

            // One bad sample per channel, then a plain tone.
            juce::AudioBuffer<float> audio (2, 48000);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (ch, i, i == 100 ? bad : 0.3f * std::sin (0.03f * static_cast<float> (i)));

            render (engine, audio);

            // The wet path must still sound once the tone has filled the room.
            juce::AudioBuffer<float> tail (2, 24000);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < tail.getNumSamples(); ++i)
                    tail.setSample (ch, i, 0.3f * std::sin (0.03f * static_cast<float> (i)));

            render (engine, tail);
            EXPECT_GT (tail.getRMSLevel (0, 12000, 12000), 0.05f);
            EXPECT_GT (tail.getRMSLevel (1, 12000, 12000), 0.05f);
        }
    }
}
