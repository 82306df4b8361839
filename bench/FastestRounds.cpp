/*
 * Runs every contender in turn over the same audio and keeps each one's fastest round. noise makes
 * their repeatable input, fastestRounds copies that input into one shared buffer and processes it
 * block by block, and reportRatio turns two results into counters.
 */
#include "FastestRounds.h"

#include <chrono>
#include <limits>
#include <memory>

namespace tavro
{
    namespace tavro_bench
    {
        juce::AudioBuffer<float> noise (int numSamples, float amplitude)
        {
            juce::AudioBuffer<float> audio (2, numSamples);
            // A fixed seed gives the same samples on every call, so all contenders and all runs
            // get identical input.
            juce::Random random (7);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    audio.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

            return audio;
        }

        std::vector<double> fastestRounds (benchmark::State& state, std::vector<Contender>& contenders)
        {
            // The processor puts the engine inside this scope; the bare core and
            // the engine measured alone get the same.
            juce::ScopedNoDenormals noDenormals;

            // A round works in place on one long buffer, block after block, so no
            // copy of the input is timed. The block views are made here, outside
            // the timed loop.
            juce::AudioBuffer<float> round (2, samplesPerRound);
            // Each block is a view at an offset into round's channels, so processing it writes
            // into round itself. 4096 samples at 512 per block make eight views.
            std::vector<std::unique_ptr<juce::AudioBuffer<float>>> blocks;

            for (int start = 0; start < samplesPerRound; start += blockSize)
                blocks.push_back (std::make_unique<juce::AudioBuffer<float>> (round.getArrayOfWritePointers(), 2, start, blockSize));

            const auto count = contenders.size();
            std::vector<double> fastest (count, std::numeric_limits<double>::max());
            size_t first = 0;

            for (auto _ : state)
            {
                for (size_t turn = 0; turn < count; ++turn)
                {
                    // first moves on each iteration. With three contenders, iteration 0 runs
                    // 0,1,2, iteration 1 runs 1,2,0 and iteration 2 runs 2,0,1.
                    const auto index = (first + turn) % count;
                    auto& contender = contenders[index];

                    // Refilling undoes the previous contender's in-place processing, and it
                    // happens before the clock starts.
                    for (int ch = 0; ch < 2; ++ch)
                        round.copyFrom (ch, 0, contender.input, ch, 0, samplesPerRound);

                    const auto start = std::chrono::steady_clock::now();

                    for (auto& block : blocks)
                        contender.processBlock (*block);

                    // Keeps the compiler from moving the blocks' writes past the clock read.
                    benchmark::ClobberMemory();
                    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
                    // Seconds per round become nanoseconds per stereo frame. A 0.4 ms round gives
                    // 1e9 × 0.0004 / 4096 ≈ 97.7 ns.
                    fastest[index] = std::min (fastest[index], 1.0e9 * elapsed.count() / samplesPerRound);

                    // This depends on index, not on position in the turn, so the last contender in
                    // the vector sets the time even when it ran first.
                    if (index == count - 1)
                        state.SetIterationTime (elapsed.count());
                }

                first = (first + 1) % count;
            }

            return fastest;
        }

        void reportRatio (benchmark::State& state, const char* ratioName, double measured, double reference)
        {
            state.counters["ns_per_frame"] = measured;
            state.counters[ratioName] = measured / reference;
        }
    }
}
