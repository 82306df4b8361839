// Programs and restored states arrive on the message thread while the host's
// audio thread keeps processing. Run under ThreadSanitizer to see the races.
#include "ProcessorTestSupport.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tavro;
using namespace processor_test;

TEST (ProcessorThreads, ProgramsAndRestoresOnTheMessageThreadWhileAudioRuns)
{
    // The saved state carries program 9 and shimmer 0.8, which the final assertions look for after
    // the last restore.
    TavroAudioProcessor source;
    source.setCurrentProgram (9);
    source.apvts.getParameter ("shimmer")->setValueNotifyingHost (0.8f);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    TavroAudioProcessor processor;
    // Prepared for 256-sample blocks to match the buffer the audio thread processes.
    prepareAt48k (processor, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> outOfRange { false };

    // The audio thread feeds noise of peak 0.5 from fixed seed 11, so runs repeat. It flags any
    // output sample that is not finite or exceeds 1 in magnitude.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (11);

        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)) || std::abs (buffer.getSample (ch, i)) > 1.0f)
                        outOfRange = true;

            ++blocks;
        }
    });

    // Each of 200 rounds cycles the program through 0 to 12, and every fourth round also restores
    // the saved state. Waiting for the block counter to move ensures at least one audio block runs
    // between changes.
    for (int round = 0; round < 200; ++round)
    {
        processor.setCurrentProgram (round % 13);
        if (round % 4 == 0)
            processor.setStateInformation (state.getData(), (int) state.getSize());

        const auto seen = blocks.load();
        while (blocks.load() == seen)
            std::this_thread::yield();
    }

    // The audio thread is stopped and joined before outOfRange is read, so its last writes are
    // visible.
    running = false;
    audio.join();

    EXPECT_FALSE (outOfRange.load());

    // The last restore stands once the audio thread has caught up.
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // One block run here after the final restore lets the processor apply it. The program and
    // shimmer must then match the saved state.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getCurrentProgram(), 9);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("shimmer")->load(), 0.8f);
}
