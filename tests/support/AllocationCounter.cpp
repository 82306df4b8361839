#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace tavro
{
    namespace
    {
        // Plain integers, so reading them inside the allocator never allocates.
        thread_local int armedOnThisThread = 0;
        thread_local long countOnThisThread = 0;
        std::atomic<int> armedEverywhere { 0 };
        std::atomic<long> countEverywhere { 0 };

        long currentCount (AllocationCounter::Threads threads)
        {
            return threads == AllocationCounter::Threads::all ? countEverywhere.load() : countOnThisThread;
        }
    }

    AllocationCounter::Scope::Scope (Threads threadsToCount)
        : threads (threadsToCount)
    {
        if (threads == Threads::all)
            ++armedEverywhere;
        else
            ++armedOnThisThread;

        start = currentCount (threads);
    }

    AllocationCounter::Scope::~Scope()
    {
        if (threads == Threads::all)
            --armedEverywhere;
        else
            --armedOnThisThread;
    }

    long AllocationCounter::Scope::count() const
    {
        return currentCount (threads) - start;
    }

    void AllocationCounter::noteAllocation() noexcept
    {
        if (armedOnThisThread > 0)
            ++countOnThisThread;

        if (armedEverywhere.load() > 0)
            ++countEverywhere;
    }
}

// Sanitizers bring their own allocator; under them nothing is counted.
#if ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
// The C allocator is replaced rather than operator new, because JUCE's
// HeapBlock (under AudioBuffer, Array and MemoryBlock) calls malloc directly,
// and libstdc++'s operator new ends up here too. free stays glibc's own.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size)
    {
        tavro::AllocationCounter::noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        tavro::AllocationCounter::noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        tavro::AllocationCounter::noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        tavro::AllocationCounter::noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        return memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        auto* pointer = memalign (alignment, size);

        if (pointer == nullptr)
            return ENOMEM;

        *result = pointer;
        return 0;
    }
}
#endif
