// Every sample rate a host may choose, 8 to 384 kHz: the filters stay stable,
// so the sound stays bounded and keeps its tail and its dry signal, and every
// room's tail decays at the rate it does at 48 kHz, with the colour it has
// there.
#include "EngineTestSupport.h"
#include "TailAnalysis.h"
#include "TavroReverbInspector.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace tavro;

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

// From 44.1 kHz up, the mood and Salt shelves are the designs of their own
// frequencies at every rate, and so are the room low-pass and the tone shelf
// at 44.1 and 48 kHz, where the rooms were voiced. At other rates those two
// answer at 12 kHz what they do at 48 kHz (the low-pass together with the
// treble the room modulation's reads take off at each rate).
TEST (TavroReverbSampleRates, DesignsFrom44100UpKeepTheColourOf48kHz)
{
    const auto powerAt = [] (const juce::dsp::IIR::Coefficients<float>& design, double frequency, double rate) {
        return juce::square (design.getMagnitudeForFrequency (frequency, rate));
    };
    const auto sweptReadPower = [] (double frequency, double rate) {
        return 2.0 / 3.0 + std::cos (juce::MathConstants<double>::twoPi * frequency / rate) / 3.0;
    };

    // POOL holds the highest low-pass (18 kHz); tone 1 there gives the
    // tone shelf its highest corner, 16 kHz, with +12 dB.
    Settings pool;
    pool.room = 7;
    pool.tone = 1.0f;
    TavroReverb voiced;
    prepareFullySettled (voiced, pool, 48000.0);
    const TavroReverbInspector inspectVoiced (voiced);

    for (const auto rate : rates)
    {
        if (rate < 44100.0)
            continue;

        SCOPED_TRACE (rate);
        const auto fs = static_cast<double> (static_cast<float> (rate));

        TavroReverb bright;
        prepareFullySettled (bright, pool, rate);
        const TavroReverbInspector inspectBright (bright);

        if (rate <= 48000.0)
        {
            EXPECT_EQ (inspectBright.roomLowPass (1).coefficients, normalisedDesign (Designs::makeLowPass (rate, 18000.0f, 0.707f)));
            EXPECT_EQ (inspectBright.toneShelf (1).coefficients,
                       normalisedDesign (Designs::makeHighShelf (rate, 16000.0f, 0.7f, juce::Decibels::decibelsToGain (12.0f))));
        }
        else
        {
            const auto lowPass = powerAt (inspectBright.roomLowPass (1), 12000.0, rate) * sweptReadPower (12000.0, rate);
            const auto lowPassAt48k = powerAt (inspectVoiced.roomLowPass (1), 12000.0, 48000.0) * sweptReadPower (12000.0, 48000.0);
            EXPECT_NEAR (lowPass / lowPassAt48k, 1.0, 0.01);
            EXPECT_NEAR (powerAt (inspectBright.toneShelf (1), 12000.0, rate) / powerAt (inspectVoiced.toneShelf (1), 12000.0, 48000.0), 1.0, 0.01);
        }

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

// The core damps its combs once per sample, so with a fixed coefficient a
// tail at 96 kHz rang on in the treble half as long again as at 48 kHz; and
// the room filters, the tone shelf and the room modulation's reads between
// samples all take off less treble at higher rates and more at lower ones.
// Each room at its program's settings: RT60 in the 500 Hz, 2 kHz and 4 kHz
// octaves within 10 % of 48 kHz's, and the tail's spectral centroid below
// 16 kHz within 15 %; below 32 kHz only the octaves, and the part of the
// spectrum, under 0.4 x the rate. 44.1 kHz keeps the sound it was voiced with.
// Below 32 kHz the room modulation's reads between samples take off treble
// that no low-pass can give back (CHAPEL, the brightest of the modulated
// rooms, keeps 0.77 to 0.84 of its centroid there, 0.98 to 1.01 without the
// modulation), so the centroid is held within 25 % there.
TEST (TavroReverbSampleRates, EveryRoomDecaysAsAt48kHzInEachOctave)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double octaves[] = { 500.0, 2000.0, 4000.0 };

    struct Tail
    {
        double rate = 0.0;
        std::array<double, 3> rt60 {};
        // The first half second after the input stopped, of each noise.
        std::vector<juce::AudioBuffer<float>> starts;

        // The centroid below `limit`, the mean over both noises and channels.
        double centroid (double limit) const
        {
            double sum = 0.0;

            for (const auto& start : starts)
                for (int ch = 0; ch < 2; ++ch)
                    sum += tail_analysis::centroid (start, ch, 0, start.getNumSamples(), rate, limit);

            return sum / (2.0 * static_cast<double> (starts.size()));
        }
    };

    const auto tailOf = [&] (int room, double rate) {
        const auto& program = TavroAudioProcessor::rooms[static_cast<size_t> (room)];
        Settings settings;
        settings.room = room;
        settings.size = program.size;
        settings.decay = program.decay;
        settings.tone = program.tone;
        settings.mix = 1.0f;
        const auto burst = static_cast<int> (rate);
        juce::AudioBuffer<float> audio (2, 7 * burst);
        Tail tail;
        tail.rate = rate;

        // Two noises, two channels: the mean of four decay times, each from
        // 0.1 s after the input stopped, where the octave filters have rung
        // out the cut-off of the dry signal (in the dark rooms' treble it is
        // louder than the reverb).
        for (const auto seed : { 1, 2 })
        {
            TavroReverb engine;
            prepareSettled (engine, settings, rate);
            fillWithNoise (audio, 0.3f, seed);
            audio.clear (burst, 6 * burst);
            render (engine, audio);

            for (size_t band = 0; band < std::size (octaves); ++band)
                for (int ch = 0; ch < 2; ++ch)
                    tail.rt60[band] += 0.25 * tail_analysis::reverberationTime (tail_analysis::octaveBand (audio, ch, burst + burst / 10, octaves[band], rate), rate);

            tail.starts.emplace_back (2, burst / 2);

            for (int ch = 0; ch < 2; ++ch)
                tail.starts.back().copyFrom (ch, 0, audio, ch, burst, burst / 2);
        }

        return tail;
    };

    for (int room = 0; room < TavroReverb::numRooms; ++room)
    {
        const auto reference = tailOf (room, 48000.0);

        for (const auto rate : rates)
        {
            if (juce::exactlyEqual (rate, 48000.0) || juce::exactlyEqual (rate, 44100.0))
                continue;

            SCOPED_TRACE (testing::Message() << "room " << room << " at " << rate << " Hz");
            const auto tail = tailOf (room, rate);

            for (size_t band = 0; band < std::size (octaves); ++band)
            {
                if (octaves[band] * std::sqrt (2.0) < 0.4 * rate)
                {
                    EXPECT_NEAR (tail.rt60[band] / reference.rt60[band], 1.0, 0.1) << octaves[band] << " Hz octave";
                }
            }

            const auto limit = rate >= 32000.0 ? 16000.0 : 0.4 * rate;
            const auto centroid = tail.centroid (limit) / reference.centroid (limit);
            std::cout << "room " << room << " at " << rate << " Hz: centroid " << centroid << " x 48 kHz's\n";
            EXPECT_NEAR (centroid, 1.0, rate >= 32000.0 ? 0.15 : 0.25) << "centroid below " << limit << " Hz";
        }
    }
}
