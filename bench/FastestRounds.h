#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace tavro
{
    // Compares the cost of several ways of processing the same audio the way a
    // host-side measurement does: in one run, in turns, each timed over whole
    // rounds of consecutive blocks, keeping each one's fastest round. A round is
    // short enough that most rounds run without an interruption, so the fastest
    // one shows the cost of the code itself rather than of the machine's load, and
    // taking turns means that every contender meets the same clock speed, caches
    // and load. Dividing two such figures gives a ratio that holds from one run to
    // the next.
    namespace tavro_bench
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        constexpr int blocksPerRound = 8;
        constexpr int samplesPerRound = blocksPerRound * blockSize;
        // Rounds per benchmark: the fastest of this many is steady from run to run.
        constexpr int rounds = 300;

        struct Contender
        {
            // Processes one stereo block of `blockSize` samples in place.
            std::function<void (juce::AudioBuffer<float>&)> processBlock;
            // The `samplesPerRound` stereo samples fed to every round.
            juce::AudioBuffer<float> input;
        };

        // Stereo white noise of the given peak amplitude, the same for every call.
        juce::AudioBuffer<float> noise (int numSamples, float amplitude);

        // One benchmark iteration is one round of every contender, the first of
        // them changing from round to round so that none always runs straight
        // after the same other one. Answers each contender's fastest round in
        // nanoseconds per stereo frame. The iteration time handed to the
        // benchmark (for UseManualTime) is the last contender's round.
        std::vector<double> fastestRounds (benchmark::State& state, std::vector<Contender>& contenders);

        // Reports `ns_per_frame` (the measured case) and `ratioName` (its time
        // over the reference's).
        void reportRatio (benchmark::State& state, const char* ratioName, double measured, double reference);
    }
}
