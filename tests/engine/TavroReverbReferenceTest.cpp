// The engine's sound against a recording of it: every room at its program's
// settings, stages switched off and on again, and a fixed set of random
// settings, rendered at 48 kHz and compared with
// tests/data/engine-reference.txt. Work on the engine's speed must leave these
// figures standing.
//
// Each case starts from a settled, cleared engine and renders two seconds:
// noise with a loud stretch for the soft clip, then 0.4 s of tail. A stage
// switched off keeps its lines and filters as they were (the shimmer line
// fades a little on each pass), and a stage switched back on plays on from
// there; the toggle cases hold each stage off for a second in between. The
// random cases run the drive in every flavour above and below its gate, switch
// shimmer, pre-delay, mood and the multipliers between working and neutral
// values, change all their settings twice, and take blocks of uneven lengths;
// three of them are mono.
//
// Two checks per case:
// - the rms of every channel per 10 ms frame within 1e-5 of the recording.
//   The bound is absolute, in full-scale units (-100 dBFS): signal frames sit
//   between about 0.01 and 1, where rounding differences of reordered
//   single-precision arithmetic move them by less than 1e-6 and a real change
//   of the sound by far more. A relative bound would fail on tails that fade
//   towards zero, where flush-to-zero cuts them off at slightly different
//   moments. The flanger, with its strong feedback, is the most sensitive
//   stage: a sweep whose sine is one unit in the last place off moves its
//   frames by up to 1e-5.
// - a hash of every output sample's bits: the same arithmetic in the same
//   order gives the same samples. This one holds on the platform the figures
//   were recorded on (Linux, x86-64, GNU C library) only, as the C library's
//   sin, tanh and exp round differently elsewhere.
//
// To record the figures afresh, from an engine whose sound is the reference:
//     TAVRO_RECORD_ENGINE_REFERENCE=all ctest --test-dir build -R TavroReverbReference
// A change that keeps the sound but reorders the arithmetic keeps the rms
// figures (which must still pass) and records the new hashes only:
//     TAVRO_RECORD_ENGINE_REFERENCE=hashes ctest --test-dir build -R TavroReverbReference
#include "EngineTestSupport.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

using namespace tavro;
using namespace engine_test;

namespace
{
    constexpr int renderLength = 2 * 48000;
    constexpr int frameLength = 480;
    constexpr int framesPerChannel = renderLength / frameLength;
    constexpr double rmsTolerance = 1.0e-5;
    // The recording holds each rms as a whole number of these.
    constexpr double rmsUnit = 1.0e-6;

    struct Case
    {
        juce::String name;
        int numChannels = 2;
        // Settings and the sample from which they hold; each is handed over
        // at the first block boundary at or after its sample.
        std::vector<std::pair<int, Settings>> phases;
        // Repeated in turn until the render is complete.
        std::vector<int> blockLengths { blockSize };
    };

    const std::vector<int> unevenBlocks { 480, 7, 512, 64, 333 };

    struct Figures
    {
        juce::uint64 hash = 0;
        // Per channel, per frame.
        std::vector<std::vector<double>> rms;
    };

    // Neutral values come up often, so that stages are switched off and on
    // again both between cases and within one.
    Settings randomSettings (juce::Random& random, int garnish, int algorithm, bool driven)
    {
        Settings s;
        s.size = random.nextFloat();
        s.decay = random.nextFloat();
        s.tone = random.nextFloat();
        s.mix = random.nextFloat();
        s.shimmer = random.nextInt (3) == 0 ? 0.0f : random.nextFloat();
        s.preDelay = random.nextInt (3) == 0 ? 0.0f : random.nextFloat();
        s.mood = random.nextInt (3) == 0 ? 0.5f : random.nextFloat();
        // The drive stage works above 0.5 only.
        s.drive = driven ? 0.55f + 0.45f * random.nextFloat() : 0.5f * random.nextFloat();
        s.garnish = garnish;
        s.algorithm = algorithm;
        s.room = random.nextInt (13);
        s.flanger = random.nextBool();

        if (random.nextBool())
        {
            s.hyperSize = 1.0f + random.nextFloat();
            s.hyperDecay = 1.0f + random.nextFloat();
            s.hyperTone = 1.0f + random.nextFloat();
            s.hyperMix = 1.0f + random.nextFloat();
        }

        return s;
    }

    // On for half a second, off for a second, on again.
    Case toggle (const juce::String& name, const Settings& on, const Settings& off)
    {
        return { name, 2, { { 0, on }, { 24000, off }, { 72000, on } }, unevenBlocks };
    }

    std::vector<Case> makeCases()
    {
        std::vector<Case> cases;

        for (int r = 0; r < 13; ++r)
        {
            const auto& room = TavroAudioProcessor::rooms[static_cast<size_t> (r)];
            Settings s;
            s.size = room.size;
            s.decay = room.decay;
            s.tone = room.tone;
            s.mix = room.mix;
            s.room = r;
            cases.push_back ({ juce::String::formatted ("room-%02d", r), 2, { { 0, s } } });
        }

        Settings plain;
        plain.mix = 0.6f;
        // CLOSET has no pre-delay of its own, so its line stands still at 0.
        auto closet = plain;
        closet.room = 10;
        auto shimmer = plain, flanger = plain, preDelay = closet, tilted = plain;
        shimmer.shimmer = 1.0f;
        flanger.flanger = true;
        preDelay.preDelay = 0.3f;
        tilted.mood = 0.9f;
        cases.push_back (toggle ("toggle-shimmer", shimmer, plain));
        cases.push_back (toggle ("toggle-flanger", flanger, plain));
        cases.push_back (toggle ("toggle-predelay", preDelay, closet));
        cases.push_back (toggle ("toggle-mood", tilted, plain));

        for (int garnish = 0; garnish < 5; ++garnish)
        {
            auto driven = plain;
            driven.drive = 1.0f;
            driven.garnish = garnish;
            cases.push_back (toggle (juce::String::formatted ("toggle-drive-%d", garnish), driven, plain));
        }

        juce::Random random (13);

        for (int i = 0; i < 20; ++i)
        {
            Case c { juce::String::formatted ("random-%02d", i), i % 7 == 3 ? 1 : 2, {}, unevenBlocks };
            c.phases.push_back ({ 0, randomSettings (random, i % 5, (i / 5) % 4, i % 2 == 0) });
            c.phases.push_back ({ 28800, randomSettings (random, (i + 2) % 5, random.nextInt (4), i % 3 == 0) });
            c.phases.push_back ({ 57600, randomSettings (random, (i + 4) % 5, random.nextInt (4), i % 3 != 1) });
            cases.push_back (c);
        }

        return cases;
    }

    const std::vector<Case>& cases()
    {
        static const auto all = makeCases();
        return all;
    }

    // Noise for 1.6 s, full scale from 1.0 s to 1.1 s, then silence.
    juce::AudioBuffer<float> input (int numChannels)
    {
        juce::AudioBuffer<float> audio (numChannels, renderLength);
        audio.clear();
        juce::Random random (1);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < 76800; ++i)
                audio.setSample (ch, i, (i >= 48000 && i < 52800 ? 1.0f : 0.3f) * (2.0f * random.nextFloat() - 1.0f));

        return audio;
    }

    juce::AudioBuffer<float> renderCase (const Case& c)
    {
        // The processor runs the engine inside this scope.
        juce::ScopedNoDenormals noDenormals;
        TavroReverb engine;
        prepareSettled (engine, c.phases.front().second);

        auto audio = input (c.numChannels);
        size_t phase = 1, turn = 0;

        for (int start = 0; start < renderLength;)
        {
            if (phase < c.phases.size() && start >= c.phases[phase].first)
                apply (engine, c.phases[phase++].second);

            const auto length = juce::jmin (c.blockLengths[turn++ % c.blockLengths.size()], renderLength - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), c.numChannels, start, length);
            engine.process (block);
            start += length;
        }

        return audio;
    }

    // FNV-1a over the bits of every sample, channel after channel.
    juce::uint64 hashOf (const juce::AudioBuffer<float>& audio)
    {
        juce::uint64 hash = 14695981039346656037ull;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto sample = audio.getSample (ch, i);
                unsigned char bytes[sizeof (sample)];
                std::memcpy (bytes, &sample, sizeof (sample));

                for (const auto byte : bytes)
                    hash = (hash ^ byte) * 1099511628211ull;
            }
        }

        return hash;
    }

    Figures figuresOf (const juce::AudioBuffer<float>& audio)
    {
        Figures figures;
        figures.hash = hashOf (audio);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            auto& rms = figures.rms.emplace_back();

            for (int start = 0; start < renderLength; start += frameLength)
            {
                double sum = 0.0;

                for (int i = start; i < start + frameLength; ++i)
                    sum += juce::square (static_cast<double> (audio.getSample (ch, i)));

                rms.push_back (std::sqrt (sum / frameLength));
            }
        }

        return figures;
    }

    // The figures of every case, rendered once for all the tests.
    const std::vector<Figures>& rendered()
    {
        static const auto all = [] {
            std::vector<Figures> figures;

            for (const auto& c : cases())
                figures.push_back (figuresOf (renderCase (c)));

            return figures;
        }();

        return all;
    }

    juce::File recordingFile()
    {
        return juce::File (TAVRO_SOURCE_DIR).getChildFile ("tests/data/engine-reference.txt");
    }

    // The file: per case a line "case <name> <channels> <hash>", then one
    // line per channel with the rms of each frame in rmsUnit.
    std::map<juce::String, Figures> readRecording()
    {
        std::map<juce::String, Figures> recording;
        Figures* current = nullptr;

        for (const auto& line : juce::StringArray::fromLines (recordingFile().loadFileAsString()))
        {
            juce::StringArray tokens;
            tokens.addTokens (line, " ", "");
            tokens.removeEmptyStrings();

            if (tokens.isEmpty() || tokens[0].startsWith ("#"))
                continue;

            if (tokens[0] == "case")
            {
                current = &recording[tokens[1]];
                current->hash = static_cast<juce::uint64> (std::stoull (tokens[3].toStdString(), nullptr, 16));
                continue;
            }

            if (current == nullptr)
                continue;

            auto& rms = current->rms.emplace_back();

            for (const auto& token : tokens)
                rms.push_back (static_cast<double> (token.getLargeIntValue()) * rmsUnit);
        }

        return recording;
    }

    void writeRecording (const std::vector<Figures>& figures)
    {
        juce::String text;
        text << "# The reverb engine's renders, recorded by TavroReverbReferenceTest.cpp\n"
             << "# (see there): per case a line \"case <name> <channels> <hash>\", then one\n"
             << "# line per channel with the rms of each 10 ms frame in units of 1e-6.\n";

        for (size_t i = 0; i < figures.size(); ++i)
        {
            const auto& f = figures[i];
            text << "case " << cases()[i].name << " " << static_cast<int> (f.rms.size()) << " "
                 << juce::String::toHexString (static_cast<juce::int64> (f.hash)).paddedLeft ('0', 16) << "\n";

            for (const auto& rms : f.rms)
            {
                juce::StringArray values;

                for (const auto value : rms)
                    values.add (juce::String (static_cast<juce::int64> (std::llround (value / rmsUnit))));

                text << values.joinIntoString (" ") << "\n";
            }
        }

        recordingFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (recordingFile().replaceWithText (text, false, false, "\n"));
    }

    // Records first when asked to (see the top of this file).
    void recordIfAsked()
    {
        static const bool done = [] {
            const auto* mode = std::getenv ("TAVRO_RECORD_ENGINE_REFERENCE");
            const juce::String asked (mode == nullptr ? "" : mode);

            if (asked == "all")
            {
                writeRecording (rendered());
            }
            else if (asked == "hashes")
            {
                const auto old = readRecording();
                std::vector<Figures> figures;

                for (size_t i = 0; i < cases().size(); ++i)
                {
                    auto f = old.count (cases()[i].name) != 0 ? old.at (cases()[i].name) : rendered()[i];
                    f.hash = rendered()[i].hash;
                    figures.push_back (f);
                }

                writeRecording (figures);
            }

            return true;
        }();

        juce::ignoreUnused (done);
    }

    const std::map<juce::String, Figures>& recording()
    {
        recordIfAsked();
        static const auto recorded = readRecording();
        return recorded;
    }

    const Figures* recordedFiguresOf (const Case& c)
    {
        const auto found = recording().find (c.name);
        return found == recording().end() ? nullptr : &found->second;
    }
}

TEST (TavroReverbReference, LevelPerFrameMatchesTheRecording)
{
    for (size_t i = 0; i < cases().size(); ++i)
    {
        const auto& c = cases()[i];
        SCOPED_TRACE (c.name);
        const auto* recorded = recordedFiguresOf (c);
        ASSERT_NE (recorded, nullptr) << "not in " << recordingFile().getFullPathName();
        ASSERT_EQ (recorded->rms.size(), static_cast<size_t> (c.numChannels));

        for (size_t ch = 0; ch < recorded->rms.size(); ++ch)
        {
            const auto& expected = recorded->rms[ch];
            const auto& actual = rendered()[i].rms[ch];
            ASSERT_EQ (expected.size(), static_cast<size_t> (framesPerChannel));

            size_t worst = 0;

            for (size_t frame = 0; frame < expected.size(); ++frame)
                if (std::abs (actual[frame] - expected[frame]) > std::abs (actual[worst] - expected[worst]))
                    worst = frame;

            EXPECT_NEAR (actual[worst], expected[worst], rmsTolerance) << "channel " << ch << ", frame " << worst;
        }
    }
}

// The hashes were recorded on Linux on x86-64 with the GNU C library and hold
// there only: elsewhere sin, tanh and exp may round differently in the last
// place, and the rms figures above are what stands.
TEST (TavroReverbReference, SamplesMatchTheRecordingBitForBit)
{
#if ! (defined(__linux__) && defined(__x86_64__) && defined(__GLIBC__))
    GTEST_SKIP() << "the hashes hold on the platform they were recorded on only";
#endif

    for (size_t i = 0; i < cases().size(); ++i)
    {
        const auto& c = cases()[i];
        const auto* recorded = recordedFiguresOf (c);
        ASSERT_NE (recorded, nullptr) << c.name << " not in " << recordingFile().getFullPathName();
        EXPECT_EQ (rendered()[i].hash, recorded->hash) << c.name;
    }
}
