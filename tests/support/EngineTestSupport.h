#pragma once

#include "engine/TavroReverb.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace tavro
{
    // Small helpers for driving the reverb engine in tests the way the processor
    // does: controls through the atomics, audio in blocks.
    namespace engine_test
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;

        struct Settings
        {
            float size = 0.55f, decay = 0.40f, tone = 0.55f, mix = 0.35f;
            float shimmer = 0.0f, preDelay = 0.0f, drive = 0.0f, mood = 0.5f;
            int garnish = 0, room = 6, algorithm = 0;
            bool flanger = false;
            float hyperSize = 1.0f, hyperDecay = 1.0f, hyperTone = 1.0f, hyperMix = 1.0f;
        };

        inline void apply (TavroReverb& engine, const Settings& s)
        {
            engine.targetSize = s.size;
            engine.targetDecay = s.decay;
            engine.targetTone = s.tone;
            engine.targetMix = s.mix;
            engine.targetShimmer = s.shimmer;
            engine.targetPreDelay = s.preDelay;
            engine.targetDrive = s.drive;
            engine.targetMood = s.mood;
            engine.garnishIndex = s.garnish;
            engine.roomIndex = s.room;
            engine.algorithm = s.algorithm;
            engine.flangerOn = s.flanger;
            engine.hyperSize = s.hyperSize;
            engine.hyperDecay = s.hyperDecay;
            engine.hyperTone = s.hyperTone;
            engine.hyperMix = s.hyperMix;
        }

        // Runs silent blocks until every smoothed control has snapped onto its
        // target (the 30 ms smoother needs about 33 blocks of 512 at 48 kHz).
        inline void settle (TavroReverb& engine, int numChannels = 2, int blockLength = blockSize)
        {
            juce::AudioBuffer<float> block (numChannels, blockLength);

            for (int i = 0; i < 48000 / blockLength + 40; ++i)
            {
                block.clear();
                engine.process (block);
            }
        }

        // A prepared engine whose controls have reached `s` and whose signal
        // state is clear again, so a test starts from silence at fixed settings.
        inline void prepareSettled (TavroReverb& engine, const Settings& s, double rate = sampleRate)
        {
            apply (engine, s);
            engine.prepare (rate, blockSize);
            settle (engine);
            engine.reset();
        }

        // Hands `audio` to `process` in consecutive blocks of at most
        // `blockLength` samples that refer to its memory, as a host does.
        template <typename Process>
        void forEachBlock (juce::AudioBuffer<float>& audio, int blockLength, Process&& process)
        {
            for (int start = 0; start < audio.getNumSamples(); start += blockLength)
            {
                const auto length = juce::jmin (blockLength, audio.getNumSamples() - start);
                juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
                process (block);
            }
        }

        // Processes `audio` in place, block by block.
        inline void render (TavroReverb& engine, juce::AudioBuffer<float>& audio, int blockLength = blockSize)
        {
            forEachBlock (audio, blockLength, [&] (juce::AudioBuffer<float>& block) { engine.process (block); });
        }

        inline void fillWithNoise (juce::AudioBuffer<float>& audio, float amplitude, int seed = 1)
        {
            juce::Random random (seed);

            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
        }

        inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, int seed = 1)
        {
            juce::AudioBuffer<float> audio (numChannels, numSamples);
            fillWithNoise (audio, amplitude, seed);
            return audio;
        }

        // Noise of `amplitude` rendered through the engine: what it made of it.
        inline juce::AudioBuffer<float> renderNoise (TavroReverb& engine, int numChannels, int numSamples, float amplitude, int seed = 1)
        {
            auto audio = noise (numChannels, numSamples, amplitude, seed);
            render (engine, audio);
            return audio;
        }

        // Power of channel `ch` at `frequency` (a single-bin Fourier sum), per sample.
        inline double powerAt (const juce::AudioBuffer<float>& audio, int ch, int start, double frequency, double rate = sampleRate)
        {
            double re = 0.0, im = 0.0;
            const auto length = audio.getNumSamples() - start;

            for (int i = 0; i < length; ++i)
            {
                const auto angle = juce::MathConstants<double>::twoPi * frequency * i / rate;
                re += audio.getSample (ch, start + i) * std::cos (angle);
                im += audio.getSample (ch, start + i) * std::sin (angle);
            }

            return (re * re + im * im) / juce::square (static_cast<double> (length));
        }

        // Normalised (b0, b1, b2, a1, a2) of a raw design, as the filters hold it.
        inline std::array<float, 5> normalised (const std::array<float, 6>& design)
        {
            const auto a0 = design[3];
            return { design[0] / a0, design[1] / a0, design[2] / a0, design[4] / a0, design[5] / a0 };
        }

        inline bool sameDesign (const juce::dsp::IIR::Coefficients<float>& actual, const std::array<float, 6>& design)
        {
            if (actual.coefficients.size() != 5)
                return false;

            const auto expected = normalised (design);

            for (size_t i = 0; i < expected.size(); ++i)
                if (std::abs (actual.coefficients[static_cast<int> (i)] - expected[i]) > 1.0e-5f * juce::jmax (1.0f, std::abs (expected[i])))
                    return false;

            return true;
        }

        inline float decibelsAt (const juce::dsp::IIR::Coefficients<float>& filter, double frequency, double rate = sampleRate)
        {
            return juce::Decibels::gainToDecibels (static_cast<float> (filter.getMagnitudeForFrequency (frequency, rate)), -200.0f);
        }
    }
}
