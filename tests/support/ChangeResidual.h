#pragma once

#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tavro
{
    // How much a setting that moves while audio plays is heard as clicks or
    // zipper noise, measured the way a host meets it: a processor at 48 kHz, one
    // host value per block, a 220 Hz sine (peak 0.3, faded in over 100 ms) at mix
    // 1. Whatever the plug-in adds above 4 kHz can only come from the movement,
    // so the output is high-passed there (8th-order Butterworth) and its peak
    // over the moving part is the residual; the same render with nothing moving
    // stays near -107 dBFS. Block-edge roughness compares the mean |second
    // difference| of the output at block starts with that inside the same blocks:
    // 1.0 is as smooth at the edges as between them, a gain or design stepped
    // once per block shows far above it.
    //
    // Shared by the tests (which hold each case to its goal) and the benchmark
    // that prints the figures.
    namespace change_residual
    {
        constexpr double sampleRate = 48000.0;
        // Before the moving part: the fade-in, the reverb's build-up and every
        // smoother settled.
        constexpr double leadInSeconds = 0.6;

        // Called before every block of the moving part with the processor and the
        // time into the moving part: sets host values as a host's automation does.
        using Automation = std::function<void (TavroAudioProcessor&, double seconds)>;

        struct Case
        {
            std::string name;
            // Settings held from the start, as raw values in the parameters' own
            // units (mix is 1 unless a case says otherwise).
            std::vector<std::pair<const char*, float>> held;
            Automation automation;
            double movingSeconds = 2.0;
            int blockSize = 512;
            // Goals: residual at or below, roughness at or below (0: not asked).
            double residualGoalDb = -70.0;
            double roughnessGoal = 0.0;
        };

        struct Figures
        {
            double residualDb = 0.0;
            double roughness = 0.0;
            // Where the residual peaks, in seconds into the moving part.
            double peakSeconds = 0.0;
        };

        inline void setNormalised (TavroAudioProcessor& processor, const char* id, float value)
        {
            processor.apvts.getParameter (id)->setValueNotifyingHost (value);
        }

        inline void setRaw (TavroAudioProcessor& processor, const char* id, float value)
        {
            auto* param = processor.apvts.getParameter (id);
            param->setValueNotifyingHost (param->convertTo0to1 (value));
        }

        // 0 -> 1 -> 0 over `seconds`.
        inline float triangle (double t, double seconds)
        {
            const auto half = seconds / 2.0;
            return static_cast<float> (juce::jlimit (0.0, 1.0, t < half ? t / half : (seconds - t) / half));
        }

        // The input: 220 Hz, peak 0.3, faded in linearly over 100 ms; both channels alike.
        inline float input (int i)
        {
            const auto fade = juce::jmin (1.0, i / (0.1 * sampleRate));
            return static_cast<float> (0.3 * fade * std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / sampleRate));
        }

        inline Figures measure (const Case& c)
        {
            TavroAudioProcessor processor;
            processor.setRateAndBufferSizeDetails (sampleRate, c.blockSize);
            processor.prepareToPlay (sampleRate, c.blockSize);
            setNormalised (processor, param::mix, 1.0f);

            for (const auto& [id, value] : c.held)
                setRaw (processor, id, value);

            const auto blockSize = c.blockSize;
            const auto leadInBlocks = static_cast<int> (leadInSeconds * sampleRate) / blockSize;
            const auto movingBlocks = static_cast<int> (c.movingSeconds * sampleRate) / blockSize;
            const auto total = (leadInBlocks + movingBlocks) * blockSize;

            juce::AudioBuffer<float> output (2, total);
            juce::MidiBuffer midi;

            for (int b = 0; b < leadInBlocks + movingBlocks; ++b)
            {
                const auto start = b * blockSize;

                if (b >= leadInBlocks)
                    c.automation (processor, (start - leadInBlocks * blockSize) / sampleRate);

                for (int i = 0; i < blockSize; ++i)
                    output.setSample (0, start + i, input (start + i));

                output.copyFrom (1, start, output, 0, start, blockSize);
                juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
                processor.processBlock (block, midi);
            }

            const auto movingStart = leadInBlocks * blockSize;
            Figures figures;
            double peak = 0.0, edgeSum = 0.0, insideSum = 0.0;
            int edges = 0, inside = 0;

            const auto highPass = juce::dsp::FilterDesign<double>::designIIRHighpassHighOrderButterworthMethod (4000.0, sampleRate, 8);

            for (int ch = 0; ch < 2; ++ch)
            {
                std::vector<juce::dsp::IIR::Filter<double>> sections;

                for (auto& coefficients : highPass)
                    sections.emplace_back (coefficients);

                const auto* y = output.getReadPointer (ch);

                for (int i = 0; i < total; ++i)
                {
                    auto x = static_cast<double> (y[i]);

                    for (auto& section : sections)
                        x = section.processSample (x);

                    if (i >= movingStart)
                    {
                        if (std::abs (x) > peak)
                        {
                            peak = std::abs (x);
                            figures.peakSeconds = (i - movingStart) / sampleRate;
                        }
                        const auto secondDifference = std::abs (static_cast<double> (y[i]) - 2.0 * y[i - 1] + y[i - 2]);

                        if (i % blockSize == 0)
                        {
                            edgeSum += secondDifference;
                            ++edges;
                        }
                        else if (i % blockSize >= 2)
                        {
                            insideSum += secondDifference;
                            ++inside;
                        }
                    }
                }
            }

            figures.residualDb = juce::Decibels::gainToDecibels (peak, -200.0);
            figures.roughness = (edgeSum / edges) / juce::jmax (1.0e-30, insideSum / inside);
            return figures;
        }

        // A raw value that steps every `period` seconds through `values` in turn.
        inline Automation stepping (const char* id, std::vector<float> values, double period = 0.3)
        {
            return [id, values, period] (TavroAudioProcessor& p, double t) {
                setRaw (p, id, values[static_cast<size_t> (t / period) % values.size()]);
            };
        }

        // A host value swept 0 -> 1 -> 0 over two seconds.
        inline Automation swept (const char* id)
        {
            return [id] (TavroAudioProcessor& p, double t) { setNormalised (p, id, triangle (t, 2.0)); };
        }

        // Every index of a choice, in order.
        inline std::vector<float> everyIndex (int count)
        {
            std::vector<float> values;

            for (int i = 0; i < count; ++i)
                values.push_back (static_cast<float> (i));

            return values;
        }

        // Switches: rooms and garnishes changed every 0.3 s, the drive stepped
        // across its on/off threshold and across the point where Cherry's
        // vibrato starts.
        inline std::vector<Case> switches()
        {
            using namespace tavro::param;
            std::vector<Case> cases;
            const auto rooms = everyIndex (TavroReverb::numRooms);
            const auto garnishes = everyIndex (TavroReverb::numDriveFlavours);

            cases.push_back ({ "room", {}, stepping (room, rooms), 0.3 * TavroReverb::numRooms, 512, -53.0 });
            cases.push_back ({ "garnish", { { drive, 1.0f } }, stepping (garnish, garnishes), 3.0, 512, -63.0 });

            for (int g = 0; g < TavroReverb::numDriveFlavours; ++g)
                cases.push_back ({ std::string ("drive-threshold-") + TavroReverb::driveFlavourName (g),
                                   { { garnish, garnishes[static_cast<size_t> (g)] } },
                                   stepping (drive, { 0.45f, 0.55f }),
                                   2.4,
                                   512,
                                   -66.0 });

            cases.push_back ({ "cherry-vibrato-start", { { drive, 0.78f } }, stepping (drive, { 0.78f, 0.83f }), 2.4, 512, -67.3 });
            return cases;
        }

        // Every continuous control swept 0 -> 1 -> 0 over 2 s, one host value per block.
        inline std::vector<Case> sweeps()
        {
            using namespace tavro::param;
            std::vector<Case> cases;

            for (const auto* id : { mix, output, mood, predelay, size, tone, shimmer, decay, drive })
                cases.push_back ({ std::string (id), {}, swept (id), 2.0, 512, -70.0, 1.3 });

            cases.push_back ({ "drive-64", {}, swept (drive), 2.0, 64, -70.0, 1.3 });
            return cases;
        }
    }
}
