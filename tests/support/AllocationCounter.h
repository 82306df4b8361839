#pragma once

#include <cstddef>

namespace tavro
{
    // Counts heap allocations. The test binaries replace the C allocator
    // (malloc, calloc, realloc and the aligned forms), which operator new and
    // JUCE's HeapBlock both end in, with one that reports here; a Scope
    // counts what happens while it lives, on the calling thread only or, with
    // Threads::all, on every thread:
    //
    //     AllocationCounter::Scope allocations;
    //     engine.process (buffer);
    //     EXPECT_EQ (allocations.count(), 0);
    class AllocationCounter
    {
    public:
        enum class Threads
        {
            calling,
            all
        };

        class Scope
        {
        public:
            explicit Scope (Threads threadsToCount = Threads::calling);
            ~Scope();

            // Allocations seen since this scope began.
            long count() const;

            Scope (const Scope&) = delete;
            Scope& operator= (const Scope&) = delete;

        private:
            Threads threads;
            long start;
        };

        // Called by the replaced allocator for every allocation.
        static void noteAllocation() noexcept;
    };
}
