// The five drive flavours: their curves at full drive, the gate that keeps
// the lower half of the drive range clean, and which flavour state moves.
#include "engine/DriveFlavours.h"
#include "EngineTestSupport.h"
#include "TavroReverbInspector.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tavro;
using namespace engine_test;

namespace
{
    constexpr float fullDrive = 0.4f; // A at drive 1

    enum Garnish
    {
        cherry,
        olive,
        lemon,
        salt,
        honey
    };

    // An engine at full mix whose drive has settled on `drive`.
    struct DrivenEngine
    {
        explicit DrivenEngine (float drive, int garnish)
        {
            Settings settings;
            settings.mix = 1.0f;
            settings.drive = drive;
            settings.garnish = garnish;
            prepareSettled (engine, settings);
            settle (engine); // the reset dropped the smoothed drive to 0
        }

        void play (int seed = 1)
        {
            renderNoise (engine, 2, 4096, 0.5f, seed);
        }

        TavroReverb engine;
        TavroReverbInspector inspect { engine };
    };

    struct FlavourState
    {
        int cherryWritePos;
        float cherryPhase, lemonPrev;
        juce::Array<float> saltDesign;

        bool operator== (const FlavourState& other) const
        {
            return cherryWritePos == other.cherryWritePos
                   && juce::exactlyEqual (cherryPhase, other.cherryPhase)
                   && juce::exactlyEqual (lemonPrev, other.lemonPrev)
                   && saltDesign == other.saltDesign;
        }
    };

    FlavourState flavourState (const TavroReverbInspector& inspect)
    {
        return { inspect.cherryLine().writePosition(), inspect.cherryLine().lfoPhase(), inspect.lemonPrev (0), inspect.saltShelf (0).coefficients };
    }
}

TEST (DriveFlavours, CurvesAtFullDrive)
{
    struct Case
    {
        const char* name;
        std::function<float (float)> curve;
        float input, expected;
    };

    const tavro::CherryShaper cherryShape (fullDrive);
    const tavro::OliveShaper oliveShape (fullDrive);
    const tavro::LemonShaper lemonShape (fullDrive);
    const tavro::SaltShaper saltShape (fullDrive);
    const tavro::HoneyShaper honeyShape (fullDrive);

    const Case cases[] = {
        { "Olive", oliveShape, 0.5f, 0.4658f },
        { "Honey", honeyShape, 0.5f, 0.7987f },
        { "Honey", honeyShape, -0.5f, -0.8117f }, // leans to one side
        { "Cherry", cherryShape, 0.5f, 0.8829f },
        { "Cherry", cherryShape, -0.5f, -0.9330f },
        { "Lemon, previous 0", [&] (float x) { return lemonShape (x, 0.0f); }, 0.5f, 0.375f },
        { "Lemon, previous 0.5", [&] (float x) { return lemonShape (x, 0.5f); }, 0.5f, 0.3744f },
        { "Salt", saltShape, 0.5f, 0.4292f },
        // Silence stays silent: the bias of Cherry and Honey is taken out again.
        { "Cherry", cherryShape, 0.0f, 0.0f },
        { "Olive", oliveShape, 0.0f, 0.0f },
        { "Lemon", [&] (float x) { return lemonShape (x, 0.0f); }, 0.0f, 0.0f },
        { "Salt", saltShape, 0.0f, 0.0f },
        { "Honey", honeyShape, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.curve (c.input), c.expected, 5.0e-5f) << c.name << " at " << c.input;
}

TEST (DriveFlavours, LemonNeverExceedsItsCeiling)
{
    const tavro::LemonShaper lemonShape (fullDrive);

    for (const auto x : { -1000.0f, -3.0f, -1.0f, -0.7f, 0.7f, 1.0f, 3.0f, 1000.0f })
        for (const auto previous : { -1000.0f, -1.0f, 0.0f, 1.0f, 1000.0f })
            EXPECT_LE (std::abs (lemonShape (x, previous)), 0.375f * (1.0f + 1.0e-6f)) << x << " after " << previous;
}

TEST (DriveFlavours, HalfDriveOrLessLeavesTheSignalAndStateAlone)
{
    for (int garnish = cherry; garnish <= honey; ++garnish)
    {
        SCOPED_TRACE (garnish);
        DrivenEngine clean (0.0f, garnish);
        DrivenEngine half (0.5f, garnish);

        const auto before = flavourState (half.inspect);
        juce::AudioBuffer<float> a (2, 4096), b (2, 4096);
        fillWithNoise (a, 0.5f);
        fillWithNoise (b, 0.5f);
        render (clean.engine, a);
        render (half.engine, b);

        EXPECT_TRUE (flavourState (half.inspect) == before);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));

        // Just above the gate the flavour runs.
        half.engine.targetDrive = 0.52f;
        half.play();
        if (garnish != olive && garnish != honey)
        {
            EXPECT_FALSE (flavourState (half.inspect) == before);
        }
    }
}

TEST (DriveFlavours, FlavourStateFreezesWhileAnotherFlavourPlays)
{
    DrivenEngine driven (1.0f, cherry);
    const auto start = driven.inspect.cherryLine().writePosition();
    driven.play();
    EXPECT_EQ (driven.inspect.cherryLine().writePosition(), (start + 4096) % 144);

    // Lemon takes over within 20 ms; from then on Cherry's state stands still.
    driven.engine.garnishIndex = lemon;
    driven.play (2);
    const auto cherryState = flavourState (driven.inspect);
    const juce::AudioBuffer<float> cherryLine (driven.inspect.cherryLine().contents());

    driven.play (3);
    const auto lemonState = flavourState (driven.inspect);
    EXPECT_EQ (lemonState.cherryWritePos, cherryState.cherryWritePos);
    EXPECT_EQ (lemonState.cherryPhase, cherryState.cherryPhase);
    EXPECT_NE (lemonState.lemonPrev, cherryState.lemonPrev);

    for (int i = 0; i < cherryLine.getNumSamples(); ++i)
        ASSERT_EQ (driven.inspect.cherryLine().contents().getSample (0, i), cherryLine.getSample (0, i));

    // Back on Cherry, the vibrato carries on from where it stopped, and once
    // Lemon has faded out its state stands still in turn.
    driven.engine.garnishIndex = cherry;
    juce::AudioBuffer<float> block (2, 512);
    fillWithNoise (block, 0.5f, 3);
    driven.engine.process (block);
    EXPECT_EQ (driven.inspect.cherryLine().writePosition(), (cherryState.cherryWritePos + 512) % 144);

    driven.play (4);
    const auto lemonPrevious = driven.inspect.lemonPrev (0);
    driven.play (5);
    EXPECT_EQ (driven.inspect.lemonPrev (0), lemonPrevious);
}

TEST (DriveFlavours, DroppingTheDriveFadesTheFlavourOutOnceTheGateCloses)
{
    // Small blocks, so that the moment the gate closes is seen finely.
    constexpr int smallBlock = 64;
    DrivenEngine driven (1.0f, lemon);
    driven.play();
    driven.engine.targetDrive = 0.0f;

    int blocksWithFlavour = 0;

    for (int i = 0; i < 64; ++i)
    {
        juce::AudioBuffer<float> block (2, smallBlock);
        fillWithNoise (block, 0.5f, i + 1);
        const auto previous = driven.inspect.lemonPrev (0);
        driven.engine.process (block);

        if (! juce::exactlyEqual (driven.inspect.lemonPrev (0), previous))
            ++blocksWithFlavour;
    }

    // The gate closes after 30 ms x ln 2 = 20.8 ms: the 16th block of 64
    // samples (ending at 21.3 ms) is the first in which it is closed. The
    // flavour then fades out over 20 ms, 15 more blocks.
    EXPECT_EQ (blocksWithFlavour, 30);
}

// A garnish change cross-fades the flavours (the residual of its click is
// measured in SoundWhileChangingTest): on the way the level stays between the
// two flavours' own levels, neither dipping nor swelling beyond them. Three
// engines play the same input: one on each flavour, one that changes.
TEST (DriveFlavours, ChangingTheGarnishKeepsTheLevelBetweenTheFlavours)
{
    constexpr int frame = 240; // 5 ms
    constexpr int switchAt = 4096;
    const std::pair<int, int> changes[] = { { cherry, olive }, { olive, cherry }, { honey, lemon }, { salt, cherry } };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (juce::String (change.first) + " to " + juce::String (change.second));
        DrivenEngine from (1.0f, change.first), to (1.0f, change.second), changing (1.0f, change.first);
        const auto input = noise (2, 2 * switchAt, 0.5f, 7);
        auto fromOut = input, toOut = input, changingOut = input;
        render (from.engine, fromOut);
        render (to.engine, toOut);

        juce::AudioBuffer<float> before (changingOut.getArrayOfWritePointers(), 2, 0, switchAt);
        juce::AudioBuffer<float> after (changingOut.getArrayOfWritePointers(), 2, switchAt, switchAt);
        render (changing.engine, before);
        changing.engine.garnishIndex = change.second;
        render (changing.engine, after);

        for (int start = switchAt; start < switchAt + 8 * frame; start += frame)
        {
            const auto a = fromOut.getRMSLevel (0, start, frame);
            const auto b = toOut.getRMSLevel (0, start, frame);
            const auto level = changingOut.getRMSLevel (0, start, frame);
            EXPECT_GE (level, 0.89f * juce::jmin (a, b)) << "frame at " << start;
            EXPECT_LE (level, 1.12f * juce::jmax (a, b)) << "frame at " << start;
        }
    }
}

TEST (DriveFlavours, SaltLiftsTheTrebleOfItsOwnShelfOnly)
{
    DrivenEngine driven (1.0f, salt);
    driven.play();

    // 6 x 0.4 = 2.4 dB above the 6 kHz corner.
    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (decibelsAt (driven.inspect.saltShelf (ch), 23000.0), 2.4f, 0.05f);
        EXPECT_NEAR (decibelsAt (driven.inspect.saltShelf (ch), 50.0), 0.0f, 0.01f);
    }
}

TEST (DriveFlavours, GarnishOutsideTheRangeUsesTheNearestFlavour)
{
    for (const auto& [outside, inside] : { std::pair { -3, int (cherry) }, std::pair { 9, int (honey) } })
    {
        DrivenEngine a (1.0f, outside);
        DrivenEngine b (1.0f, inside);
        juce::AudioBuffer<float> x (2, 4096), y (2, 4096);
        fillWithNoise (x, 0.5f);
        fillWithNoise (y, 0.5f);
        render (a.engine, x);
        render (b.engine, y);

        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (x.getSample (0, i), y.getSample (0, i)) << outside;
    }
}

TEST (DriveFlavours, EachGarnishRunsItsOwnFlavour)
{
    // At drive 0.8 (A = 0.256) Cherry's vibrato has not set in yet, so every
    // flavour is its curve (Lemon with its previous sample, Salt with its
    // shelf, Cherry and Honey with their DC blocker) applied to the wet signal
    // that an undriven engine makes.
    constexpr float drive = 0.8f;
    const auto amount = 0.4f * drive * drive;
    const auto dryGain = std::sqrt (1.0f - 0.9f);
    const auto wetGain = 0.62f;

    juce::AudioBuffer<float> input (2, 4096);
    fillWithNoise (input, 0.3f);

    const auto wetOf = [&] (float engineDrive, int garnish) {
        Settings settings;
        settings.mix = 1.0f;
        settings.drive = engineDrive;
        settings.garnish = garnish;
        TavroReverb engine;
        prepareSettled (engine, settings);
        settle (engine);
        juce::AudioBuffer<float> audio (input);
        render (engine, audio);

        std::vector<float> wet;
        for (int i = 0; i < audio.getNumSamples(); ++i)
            wet.push_back ((audio.getSample (0, i) - input.getSample (0, i) * dryGain) / wetGain);
        return wet;
    };

    const auto undriven = wetOf (0.0f, cherry);
    juce::dsp::IIR::Filter<float> saltShelf (new juce::dsp::IIR::Coefficients<float>());
    *saltShelf.coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (sampleRate, 6000.0f, 0.7f,
                                                                                       juce::Decibels::decibelsToGain (6.0f * amount));
    auto lemonPrevious = 0.0f;

    juce::dsp::IIR::Filter<float> dcBlock (new juce::dsp::IIR::Coefficients<float>());
    *dcBlock.coefficients = tavro::dcBlocker (sampleRate);

    const std::function<float (float)> flavours[] = {
        [&] (float x) { return dcBlock.processSample (tavro::CherryShaper (amount) (x)); },
        tavro::OliveShaper (amount),
        [&] (float x) { const auto y = tavro::LemonShaper (amount) (x, lemonPrevious); lemonPrevious = x; return y; },
        [&] (float x) { return saltShelf.processSample (tavro::SaltShaper (amount) (x)); },
        [&] (float x) { return dcBlock.processSample (tavro::HoneyShaper (amount) (x)); },
    };

    for (int garnish = cherry; garnish <= honey; ++garnish)
    {
        SCOPED_TRACE (garnish);
        const auto driven = wetOf (drive, garnish);
        saltShelf.reset();
        dcBlock.reset();
        lemonPrevious = 0.0f;

        for (size_t i = 0; i < driven.size(); ++i)
            ASSERT_NEAR (driven[i], flavours[static_cast<size_t> (garnish)](undriven[i]), 2.0e-5f) << "sample " << i;
    }
}

// Cherry and Honey lean to one side, so a tone through them gains an offset
// that must not reach the output; the symmetric flavours have none to begin
// with. A 200 Hz tone at 0.7 through the whole engine at full drive and mix,
// the offset as the Hann-weighted mean over four settled seconds.
TEST (DriveFlavours, NoFlavourLeavesAnOffset)
{
    for (int garnish = cherry; garnish <= honey; ++garnish)
    {
        SCOPED_TRACE (garnish);
        Settings settings;
        settings.mix = 1.0f;
        settings.drive = 1.0f;
        settings.garnish = garnish;
        TavroReverb engine;
        prepareSettled (engine, settings);
        settle (engine); // brings the drive back up after the reset

        juce::AudioBuffer<float> audio (2, 5 * 48000);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 0.7f * std::sin (juce::MathConstants<float>::twoPi * 200.0f * static_cast<float> (i) / 48000.0f));

        render (engine, audio);

        const int start = 48000, length = 4 * 48000;
        double sum = 0.0, weights = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const auto weight = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / length);
            sum += weight * audio.getSample (0, start + i);
            weights += weight;
        }

        EXPECT_LT (juce::Decibels::gainToDecibels (std::abs (sum / weights), -200.0), -80.0);
    }
}
