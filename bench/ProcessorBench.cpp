#include "FastestRounds.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

using namespace tavro;
using namespace tavro_bench;

namespace
{
    // The whole processor on stereo blocks at default settings, optionally with the
    // bypass crossfade always moving, measured in turns with its own engine run
    // alone on the same input (see FastestRounds.h). x_engine is the processor's
    // time over the engine's and overhead_pct what the processor's copy,
    // crossfade, gain, clip and peaks add on top of the engine.
    void processorBlock (benchmark::State& state)
    {
        TavroAudioProcessor processor, engineOnly;

        for (auto* p : { &processor, &engineOnly })
        {
            p->setRateAndBufferSizeDetails (sampleRate, blockSize);
            p->prepareToPlay (sampleRate, blockSize);
        }

        juce::MidiBuffer midi;

        // A second of audio brings both engines' smoothed controls to the
        // defaults the processor hands over, and fills their lines.
        const auto input = noise (samplesPerRound, 0.25f);
        juce::AudioBuffer<float> block (2, blockSize);

        for (int n = 0; n < static_cast<int> (sampleRate) / blockSize; ++n)
        {
            for (auto* p : { &processor, &engineOnly })
            {
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, input, ch, (n % blocksPerRound) * blockSize, blockSize);

                p->processBlock (block, midi);
            }
        }

        // A fade takes 960 samples, so turning the bypass every second block keeps
        // it moving. The store goes straight into the parameter's value, which is
        // all the audio thread reads of it.
        auto* bypass = processor.apvts.getRawParameterValue ("bypass");
        const auto bypassFading = state.range (0) != 0;
        int blockCount = 0;

        const auto processorTurn = [&] (juce::AudioBuffer<float>& b) {
            if (bypassFading && blockCount++ % 2 == 0)
                bypass->store (bypass->load() < 0.5f ? 1.0f : 0.0f);

            processor.processBlock (b, midi);
        };

        std::vector<Contender> contenders {
            { [&engineOnly] (juce::AudioBuffer<float>& b) { engineOnly.reverb.process (b); }, input },
            { processorTurn, input }
        };

        const auto fastest = fastestRounds (state, contenders);
        reportRatio (state, "x_engine", fastest[1], fastest[0]);
        state.counters["overhead_pct"] = 100.0 * (fastest[1] / fastest[0] - 1.0);
    }

    // The whole processor in silence long after a loud passage, against the same
    // processor on signal: once the engine rests, what is left is the callback's
    // own copy, crossfade, clip and peaks. x_signal is the silent block's time
    // over the block's on signal.
    void processorSilentAfterTheTail (benchmark::State& state)
    {
        TavroAudioProcessor onSignal, afterTail;
        juce::MidiBuffer midi;

        for (auto* p : { &onSignal, &afterTail })
        {
            p->setRateAndBufferSizeDetails (sampleRate, blockSize);
            p->prepareToPlay (sampleRate, blockSize);
        }

        const auto loud = noise (samplesPerRound, 1.0f);
        juce::AudioBuffer<float> block (2, blockSize);
        const auto blocksPerSecond = static_cast<int> (sampleRate) / blockSize;

        for (int n = 0; n < 32 * blocksPerSecond; ++n)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, loud, ch, (n % blocksPerRound) * blockSize, blockSize);

            if (n >= 2 * blocksPerSecond)
                block.clear();

            afterTail.processBlock (block, midi);
        }

        std::vector<Contender> contenders {
            { [&] (juce::AudioBuffer<float>& b) { onSignal.processBlock (b, midi); }, noise (samplesPerRound, 0.25f) },
            { [&] (juce::AudioBuffer<float>& b) { afterTail.processBlock (b, midi); }, noise (samplesPerRound, 0.0f) }
        };

        const auto fastest = fastestRounds (state, contenders);
        state.counters["x_signal"] = fastest[1] / fastest[0];
    }
} // namespace

BENCHMARK (processorSilentAfterTheTail)->Iterations (rounds)->UseManualTime();
BENCHMARK (processorBlock)->ArgName ("bypassFading")->Arg (0)->Arg (1)->Iterations (rounds)->UseManualTime();
