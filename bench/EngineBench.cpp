// Cost of TavroReverb::process on stereo 512-sample blocks at 48 kHz, next to
// the bare juce::Reverb it is built around, both measured in turns in the same
// run (see FastestRounds.h). Each case reports ns_per_frame (its fastest
// round, per stereo frame) and x_core (that over the bare core's fastest
// round); the silence after a tail also reports x_signal, over the engine's
// own cost on signal. Run from a Release build, e.g.
//     tavro_bench --benchmark_filter=Engine
// and pin it to one idle core (taskset -c N) on a busy machine.
#include "FastestRounds.h"
#include "engine/TavroReverb.h"

#include <benchmark/benchmark.h>

using namespace tavro;
using namespace tavro_bench;

namespace
{
    Contender bareCore (juce::Reverb& core)
    {
        core.setSampleRate (sampleRate);
        return { [&core] (juce::AudioBuffer<float>& block) { core.processStereo (block.getWritePointer (0), block.getWritePointer (1), blockSize); },
                 noise (samplesPerRound, 0.5f) };
    }

    Contender engineOn (TavroReverb& engine, float amplitude)
    {
        return { [&engine] (juce::AudioBuffer<float>& block) { engine.process (block); },
                 noise (samplesPerRound, amplitude) };
    }

    // The processor's default parameter values.
    void applyDefaults (TavroReverb& engine)
    {
        engine.targetSize = 0.6f;
        engine.targetDecay = 0.6f;
        engine.targetTone = 0.4f;
        engine.targetMix = 0.45f;
    }

    // Plays noise of the given amplitude through the engine for a while: before
    // the timing starts, every smoothed control has reached its target and the
    // lines are full.
    void play (TavroReverb& engine, double seconds, float amplitude)
    {
        auto input = noise (static_cast<int> (seconds * sampleRate) / blockSize * blockSize, amplitude);
        juce::ScopedNoDenormals noDenormals;

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (input.getArrayOfWritePointers(), 2, start, blockSize);
            engine.process (block);
        }
    }

    // The engine as set up, prepared and played for a second, timed in turns
    // against the bare core on the same input.
    void timeAgainstTheCore (benchmark::State& state, TavroReverb& engine)
    {
        engine.prepare (sampleRate, blockSize);
        play (engine, 1.0, 0.5f);

        juce::Reverb core;
        std::vector<Contender> contenders { bareCore (core), engineOn (engine, 0.5f) };
        const auto fastest = fastestRounds (state, contenders);
        reportRatio (state, "x_core", fastest[1], fastest[0]);
    }

    // The bare core against a second bare core: the measurement's own error,
    // which should read 1.00.
    void BM_BareCore (benchmark::State& state)
    {
        juce::Reverb reference, measured;
        std::vector<Contender> contenders { bareCore (reference), bareCore (measured) };
        const auto fastest = fastestRounds (state, contenders);
        reportRatio (state, "x_core", fastest[1], fastest[0]);
    }

    void BM_EngineDefaults (benchmark::State& state)
    {
        TavroReverb engine;
        applyDefaults (engine);
        timeAgainstTheCore (state, engine);
    }

    // Every stage of the chain running: THE VOID on the hall algorithm with
    // the flanger, full shimmer, full mix, full pre-delay and full drive in
    // the flavour given as the argument.
    void BM_EngineEveryStage (benchmark::State& state)
    {
        TavroReverb engine;
        applyDefaults (engine);
        engine.roomIndex = 12;
        engine.algorithm = 3;
        engine.flangerOn = true;
        engine.targetShimmer = 1.0f;
        engine.targetMix = 1.0f;
        engine.targetPreDelay = 1.0f;
        engine.targetDrive = 1.0f;
        engine.garnishIndex = static_cast<int> (state.range (0));
        timeAgainstTheCore (state, engine);
    }

    // Silence long after a loud passage, against the same settings on
    // signal: once the tail has died away the engine rests, and a silent
    // block should cost at most 5 % of one on signal (x_signal <= 0.05).
    void BM_EngineSilentAfterTheTail (benchmark::State& state)
    {
        juce::Reverb core;
        TavroReverb onSignal, afterTail;

        for (auto* engine : { &onSignal, &afterTail })
        {
            applyDefaults (*engine);
            engine->prepare (sampleRate, blockSize);
        }

        play (onSignal, 1.0, 0.5f);
        play (afterTail, 2.0, 1.0f);
        play (afterTail, 30.0, 0.0f);

        std::vector<Contender> contenders { bareCore (core), engineOn (onSignal, 0.5f), engineOn (afterTail, 0.0f) };
        const auto fastest = fastestRounds (state, contenders);
        reportRatio (state, "x_core", fastest[2], fastest[0]);
        state.counters["x_signal"] = fastest[2] / fastest[1];
    }
}

BENCHMARK (BM_BareCore)->Iterations (rounds)->UseManualTime();
BENCHMARK (BM_EngineDefaults)->Iterations (rounds)->UseManualTime();
BENCHMARK (BM_EngineEveryStage)->DenseRange (0, 4)->ArgName ("garnish")->Iterations (rounds)->UseManualTime();
BENCHMARK (BM_EngineSilentAfterTheTail)->Iterations (rounds)->UseManualTime();
