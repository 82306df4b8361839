#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
    // Plain integers, so reading them inside operator new never allocates.
    thread_local int armedOnThisThread = 0;
    thread_local long countOnThisThread = 0;
    std::atomic<int> armedEverywhere { 0 };
    std::atomic<long> countEverywhere { 0 };

    long currentCount (AllocationCounter::Threads threads)
    {
        return threads == AllocationCounter::Threads::all ? countEverywhere.load() : countOnThisThread;
    }

    void* allocate (std::size_t size)
    {
        AllocationCounter::noteAllocation();
        return std::malloc (size == 0 ? 1 : size);
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        AllocationCounter::noteAllocation();
        void* result = nullptr;
        const auto align = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
        return posix_memalign (&result, align, size == 0 ? 1 : size) == 0 ? result : nullptr;
    }

    void* orThrow (void* pointer)
    {
        if (pointer == nullptr)
            throw std::bad_alloc();

        return pointer;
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

void* operator new (std::size_t size) { return orThrow (allocate (size)); }
void* operator new[] (std::size_t size) { return orThrow (allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }

void operator delete (void* pointer) noexcept { std::free (pointer); }
void operator delete[] (void* pointer) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { std::free (pointer); }
