// Every sample rate a host may choose, 8 to 384 kHz: the filters stay stable,
// so the sound stays bounded and keeps its tail and its dry signal. From
// 44.1 kHz up the designs are exactly those of the rooms' own frequencies.
#include "EngineTestSupport.h"
#include "TavroReverbInspector.h"

#include <gtest/gtest.h>

using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
using namespace engine_test;

namespace
{
    constexpr double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0,
                                 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };

    // The 13 rooms at the default controls, then mood at both ends and Salt at full drive.
    std::vector<std::pair<std::string, Settings>> soundCases()
    {
        std::vector<std::pair<std::string, Settings>> cases;

        for (int room = 0; room < 13; ++room)
        {
            Settings s;
            s.room = room;
            cases.emplace_back ("room " + std::to_string (room), s);
        }

        for (const auto mood : { 0.0f, 1.0f })
        {
            Settings s;
            s.mood = mood;
            cases.emplace_back ("mood " + std::to_string (mood), s);
        }

        Settings salt;
        salt.garnish = 3;
        salt.drive = 1.0f;
        cases.emplace_back ("Salt at full drive", salt);
        return cases;
    }

    // The gain of `output` on `input` over a stretch: the dry share, since
    // the wet path only answers later and does not follow the noise.
    double dryShare (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int start, int length)
    {
        double cross = 0.0, power = 0.0;

        for (int i = start; i < start + length; ++i)
        {
            cross += static_cast<double> (input.getSample (0, i)) * output.getSample (0, i);
            power += juce::square (static_cast<double> (input.getSample (0, i)));
        }

        return cross / power;
    }

    // Like prepareSettled, but long enough for the highest rates too: every
    // control, the drive included, has arrived, and the mood tilt has been
    // designed for its final value.
    void prepareFullySettled (TavroReverb& engine, const Settings& settings, double rate)
    {
        prepareSettled (engine, settings, rate);
        settle (engine);
        settle (engine);
        engine.reset();

        for (int i = 0; i < 3; ++i)
            settle (engine);
    }

    juce::Array<float> normalisedDesign (const std::array<float, 6>& design)
    {
        juce::dsp::IIR::Coefficients<float> coefficients;
        coefficients = design;
        return coefficients.coefficients;
    }
}

TEST (TavroReverbSampleRates, EveryRoomStaysBoundedWithTailAndDryAtEveryRate)
{
    juce::ScopedNoDenormals noDenormals;
    int failures = 0;

    for (const auto rate : rates)
    {
        for (const auto& [name, settings] : soundCases())
        {
            SCOPED_TRACE (testing::Message() << name << " at " << rate << " Hz");
            TavroReverb engine;
            prepareSettled (engine, settings, rate);

            // A burst, its tail, then a second burst to find the dry signal in.
            const auto burst = static_cast<int> (rate / 2);
            const auto tailLength = static_cast<int> (rate / 2);
            juce::AudioBuffer<float> input (2, 2 * burst + tailLength);
            fillWithNoise (input, 0.25f);
            input.clear (burst, tailLength);
            juce::AudioBuffer<float> output (input);
            render (engine, output);

            auto peak = 0.0f;
            auto finite = true;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                {
                    finite = finite && std::isfinite (output.getSample (ch, i));
                    peak = std::max (peak, std::abs (output.getSample (ch, i)));
                }

            const auto tail = output.getRMSLevel (0, burst + tailLength / 10, tailLength / 5);
            const auto dry = dryShare (input, output, burst + tailLength, burst);
            const auto dryGain = std::sqrt (1.0 - 0.9 * settings.mix);

            const auto ok = finite && peak < 0.9f && tail > 1.0e-4f && std::abs (dry - dryGain) < 0.05;
            failures += ok ? 0 : 1;
            EXPECT_TRUE (ok) << "peak " << peak << ", tail " << tail << ", dry share " << dry;
        }
    }

    std::cout << failures << " renders failed\n";
}

TEST (TavroReverbSampleRates, DesignsFrom44100UpAreThoseOfTheirOwnFrequencies)
{
    for (const auto rate : rates)
    {
        if (rate < 44100.0)
            continue;

        SCOPED_TRACE (rate);
        const auto fs = static_cast<double> (static_cast<float> (rate));

        // POOL holds the highest low-pass (18 kHz); tone 1 there gives the
        // tone shelf its highest corner, 16 kHz, with +12 dB.
        Settings pool;
        pool.room = 7;
        pool.tone = 1.0f;
        TavroReverb bright;
        prepareFullySettled (bright, pool, rate);
        const TavroReverbInspector inspectBright (bright);
        EXPECT_EQ (inspectBright.roomLowPass (1).coefficients, normalisedDesign (Designs::makeLowPass (rate, 18000.0f, 0.707f)));
        EXPECT_EQ (inspectBright.toneShelf (1).coefficients,
                   normalisedDesign (Designs::makeHighShelf (rate, 16000.0f, 0.7f, juce::Decibels::decibelsToGain (12.0f))));

        // Mood at 0: +4 dB below 260 Hz, -4 dB above 4.2 kHz.
        Settings dark;
        dark.mood = 0.0f;
        TavroReverb tilted;
        prepareFullySettled (tilted, dark, rate);
        const TavroReverbInspector inspectTilted (tilted);
        EXPECT_EQ (inspectTilted.moodLowShelf (1).coefficients,
                   normalisedDesign (Designs::makeLowShelf (fs, 260.0f, 0.65f, juce::Decibels::decibelsToGain (4.0f))));
        EXPECT_EQ (inspectTilted.moodHighShelf (1).coefficients,
                   normalisedDesign (Designs::makeHighShelf (fs, 4200.0f, 0.65f, juce::Decibels::decibelsToGain (-4.0f))));

        // Salt at full drive: +2.4 dB above 6 kHz.
        Settings salt;
        salt.garnish = 3;
        salt.drive = 1.0f;
        TavroReverb salted;
        prepareFullySettled (salted, salt, rate);
        EXPECT_EQ (TavroReverbInspector (salted).saltShelf (1).coefficients,
                   normalisedDesign (Designs::makeHighShelf (fs, 6000.0f, 0.7f, juce::Decibels::decibelsToGain (6.0f * 0.4f))));
    }
}
