#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    template <typename Work>
    double secondsFor (Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // The whole processor on a stereo block at default settings, optionally with
    // the bypass crossfade always moving. Its own engine, run alone on the same
    // input beside it, gives the counter "overhead_pct": what the processor's
    // copy, crossfade, gain, clip and peaks cost on top of the engine.
    void processorBlock (benchmark::State& state)
    {
        TavroAudioProcessor processor, engineOnly;

        for (auto* p : { &processor, &engineOnly })
        {
            p->setRateAndBufferSizeDetails (sampleRate, blockSize);
            p->prepareToPlay (sampleRate, blockSize);
        }

        juce::Random random (1);
        juce::AudioBuffer<float> input (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // One block hands the second engine the same default settings.
        buffer.makeCopyOf (input, true);
        engineOnly.processBlock (buffer, midi);

        auto* bypass = processor.apvts.getParameter ("bypass");
        const auto bypassFading = state.range (0) != 0;
        double processorSeconds = 0.0, engineSeconds = 0.0;
        int block = 0;

        for (auto _ : state)
        {
            // A fade takes 960 samples, so turning the bypass every second block keeps it moving.
            if (bypassFading && block++ % 2 == 0)
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);

            buffer.makeCopyOf (input, true);
            const auto seconds = secondsFor ([&] { processor.processBlock (buffer, midi); });
            state.SetIterationTime (seconds);
            processorSeconds += seconds;

            buffer.makeCopyOf (input, true);
            engineSeconds += secondsFor ([&] { engineOnly.reverb.process (buffer); });
        }

        state.counters["overhead_pct"] = 100.0 * (processorSeconds / engineSeconds - 1.0);
    }
} // namespace

BENCHMARK (processorBlock)->ArgName ("bypassFading")->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMicrosecond);
