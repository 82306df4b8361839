// The audio thread must never touch the heap: the engine's process is run
// through every switch and control while the allocation counter watches.
#include "AllocationCounter.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <thread>

using namespace tavro;
using namespace engine_test;

namespace
{
    // Called as functions, not through new-expressions, so the compiler may
    // not optimise the allocations away.
    void allocateAndFree (std::size_t size)
    {
        ::operator delete (::operator new (size));
    }
}

// The allocation before the scope is not counted. The nested scope counts the aligned array form
// and the nothrow form (2), and the outer scope sees those too: 1 + 2 = 3.
TEST (AllocationCounter, CountsOnlyWhileAScopeLives)
{
    allocateAndFree (8);

    AllocationCounter::Scope scope;
    allocateAndFree (8);
    EXPECT_EQ (scope.count(), 1);

    {
        AllocationCounter::Scope nested;
        ::operator delete[](::operator new[](64, std::align_val_t { 64 }), std::align_val_t { 64 });
        ::operator delete (::operator new (16, std::nothrow));
        EXPECT_EQ (nested.count(), 2);
    }

    EXPECT_EQ (scope.count(), 3);
}

TEST (AllocationCounter, CountsOtherThreadsOnlyWhenAskedTo)
{
    AllocationCounter::Scope thisThread;
    // The default scope counts only this thread, so only allThreads sees the other thread's
    // allocation.
    AllocationCounter::Scope allThreads (AllocationCounter::Threads::all);
    std::thread ([] { allocateAndFree (32); }).join();

    EXPECT_GT (allThreads.count(), thisThread.count());
}

TEST (TavroReverbAllocation, ProcessNeverAllocatesWhateverMoves)
{
    TavroReverb engine;
    engine.prepare (sampleRate, blockSize);

    juce::AudioBuffer<float> source (2, blockSize);
    fillWithNoise (source, 0.8f);
    juce::AudioBuffer<float> stereo (2, blockSize);
    // A one-channel buffer half a block long, so process also meets a changed channel count and
    // length.
    juce::AudioBuffer<float> mono (1, blockSize / 2);

    // Opened after prepare and after the buffers are made, so set-up allocations are not counted.
    AllocationCounter::Scope allocations;

    for (int n = 0; n < 600; ++n)
    {
        // Cycles through steps evenly spaced values from 0 to 1; step (5) at n = 7 gives 2 / 4 =
        // 0.5.
        const auto step = [n] (int steps) { return static_cast<float> (n % steps) / static_cast<float> (steps - 1); };

        engine.targetSize = step (7);
        engine.targetDecay = step (5);
        engine.targetTone = step (11);
        engine.targetMix = step (3);
        engine.targetShimmer = n % 8 < 4 ? 1.0f : 0.0f;
        engine.targetPreDelay = step (6);
        engine.targetDrive = n % 20 < 15 ? 1.0f : 0.0f;
        engine.targetMood = step (9);
        engine.garnishIndex = (n / 20) % 5;
        engine.roomIndex = (n / 7) % 13;
        engine.algorithm = (n / 3) % 4;
        engine.flangerOn = n % 2 == 0;
        engine.hyperSize = 1.0f + step (4);
        engine.hyperDecay = 1.0f + step (3);
        engine.hyperTone = 1.0f + step (5);
        engine.hyperMix = 1.0f + step (6);

        // Every tenth block goes through the mono buffer and the rest through stereo.
        if (n % 10 == 9)
        {
            mono.copyFrom (0, 0, source, 0, 0, mono.getNumSamples());
            engine.process (mono);
        }
        else
        {
            // With avoidReallocating set, the copy reuses the stereo buffer's existing storage.
            stereo.makeCopyOf (source, true);
            engine.process (stereo);
        }
    }

    EXPECT_EQ (allocations.count(), 0);
}
