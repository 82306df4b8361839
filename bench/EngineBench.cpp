// Cost of TavroReverb::process on stereo 512-sample blocks at 48 kHz, next to
// the bare juce::Reverb it is built around. Each engine case reports
// ns_per_frame (time per stereo frame) and x_core (that time over the bare
// core's). Run from a Release build, e.g.
//     tavro_bench --benchmark_filter=Engine --benchmark_min_time=2
#include "engine/TavroReverb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    juce::AudioBuffer<float> noiseBlock (float amplitude)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::Random random (7);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

        return block;
    }

    // Copies per channel, so the timed loop never reaches the buffer's
    // resizing code.
    void refill (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& input)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, 0, blockSize);
    }

    // Runs `processBlock` on a fresh copy of `input` per iteration, inside the
    // flush-to-zero scope the processor puts around the engine, and returns
    // the nanoseconds per stereo frame it took.
    template <typename ProcessBlock>
    double runBlocks (benchmark::State& state, const juce::AudioBuffer<float>& input, ProcessBlock&& processBlock)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        const auto start = std::chrono::steady_clock::now();

        for (auto _ : state)
        {
            juce::ScopedNoDenormals noDenormals;
            refill (block, input);
            processBlock (block);
            benchmark::DoNotOptimize (block.getWritePointer (0));
            benchmark::ClobberMemory();
        }

        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        const auto frames = static_cast<double> (state.iterations()) * blockSize;
        state.counters["ns_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        return elapsed.count() / frames;
    }

    void processBare (juce::Reverb& core, juce::AudioBuffer<float>& block)
    {
        core.processStereo (block.getWritePointer (0), block.getWritePointer (1), blockSize);
    }

    // The reference every engine case is divided by: the bare core on the
    // same blocks, timed once per run (best of a few rounds).
    double bareCoreNanosecondsPerFrame()
    {
        static const double reference = [] {
            juce::Reverb core;
            core.setSampleRate (sampleRate);
            const auto input = noiseBlock (0.5f);
            juce::AudioBuffer<float> block (2, blockSize);
            auto best = std::numeric_limits<double>::max();

            for (int round = 0; round < 5; ++round)
            {
                const auto start = std::chrono::steady_clock::now();

                for (int n = 0; n < 4000; ++n)
                {
                    juce::ScopedNoDenormals noDenormals;
                    refill (block, input);
                    processBare (core, block);
                    benchmark::DoNotOptimize (block.getWritePointer (0));
                }

                const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
                best = std::min (best, elapsed.count() / (4000.0 * blockSize));
            }

            return best;
        }();

        return reference;
    }

    void runEngine (benchmark::State& state, TavroReverb& engine, const juce::AudioBuffer<float>& input)
    {
        const auto perFrame = runBlocks (state, input, [&engine] (juce::AudioBuffer<float>& block) { engine.process (block); });
        state.counters["x_core"] = perFrame / bareCoreNanosecondsPerFrame();
    }

    // The processor's default parameter values.
    void applyDefaults (TavroReverb& engine)
    {
        engine.targetSize = 0.6f;
        engine.targetDecay = 0.6f;
        engine.targetTone = 0.4f;
        engine.targetMix = 0.45f;
    }

    void playFor (TavroReverb& engine, double seconds, float amplitude)
    {
        const auto input = noiseBlock (amplitude);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::ScopedNoDenormals noDenormals;

        for (int n = 0; n < static_cast<int> (seconds * sampleRate) / blockSize; ++n)
        {
            refill (block, input);
            engine.process (block);
        }
    }

    void BM_BareCore (benchmark::State& state)
    {
        juce::Reverb core;
        core.setSampleRate (sampleRate);
        const auto perFrame = runBlocks (state, noiseBlock (0.5f), [&core] (juce::AudioBuffer<float>& block) { processBare (core, block); });
        state.counters["x_core"] = perFrame / bareCoreNanosecondsPerFrame();
    }

    void BM_EngineDefaults (benchmark::State& state)
    {
        TavroReverb engine;
        applyDefaults (engine);
        engine.prepare (sampleRate, blockSize);
        playFor (engine, 1.0, 0.5f);
        runEngine (state, engine, noiseBlock (0.5f));
    }

    // THE VOID with the flanger, full shimmer and full drive in the flavour
    // given as the argument: every stage of the chain runs.
    void BM_EngineEveryStage (benchmark::State& state)
    {
        TavroReverb engine;
        applyDefaults (engine);
        engine.roomIndex = 12;
        engine.flangerOn = true;
        engine.targetShimmer = 1.0f;
        engine.targetDrive = 1.0f;
        engine.garnishIndex = static_cast<int> (state.range (0));
        engine.prepare (sampleRate, blockSize);
        playFor (engine, 1.0, 0.5f);
        runEngine (state, engine, noiseBlock (0.5f));
    }

    // Silence ten seconds after a loud passage: the tail decays into the
    // range where denormals would cost time without the flush-to-zero scope.
    void BM_EngineSilentTail (benchmark::State& state)
    {
        TavroReverb engine;
        applyDefaults (engine);
        engine.prepare (sampleRate, blockSize);
        playFor (engine, 2.0, 1.0f);
        playFor (engine, 10.0, 0.0f);
        runEngine (state, engine, noiseBlock (0.0f));
    }
}

BENCHMARK (BM_BareCore);
BENCHMARK (BM_EngineDefaults);
BENCHMARK (BM_EngineEveryStage)->DenseRange (0, 4)->ArgName ("garnish");
BENCHMARK (BM_EngineSilentTail);
