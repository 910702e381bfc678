/*
 * Counts one thread's heap allocations through one of two routes chosen at compile time: sanitizer
 * hooks on malloc, or replaced global operators new and delete. Both end in noteAllocation, which
 * updates thread-local totals while the counting flag is set. The totals belong to the thread and
 * not to the counter object, so a counter has to be created, read and destroyed on the same
 * thread, one at a time.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// GCC's runtime has the hook but ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*,
                                                                              std::size_t),
                                                          void (*freeHook) (const volatile void*));
#define ORBO_COUNT_MALLOC 1
#else
#define ORBO_COUNT_MALLOC 0
#endif

namespace
{
// Constant initial values, so reading these from inside an allocation runs no initialiser.
thread_local bool counting = false;
thread_local int count = 0;
thread_local std::size_t largest = 0;

// Runs inside the allocation itself and so must not allocate. Requests of 16, 64 and 32 bytes give
// a count of 3 and a largest of 64.
inline void noteAllocation (std::size_t size) noexcept
{
    if (counting)
    {
        ++count;
        largest = size > largest ? size : largest;
    }
}

void* allocate (std::size_t size)
{
    noteAllocation (size);

    // malloc may answer a size of 0 with null, which would look like a failure here, so one byte
    // is requested; the size noted above stays 0.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// posix_memalign needs a power of two that is a multiple of the pointer size and returns an error
// otherwise, which ends in bad_alloc. Its memory may go to plain free, so the aligned deletes need
// no special path.
void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation (size);
    void* p = nullptr;

    if (posix_memalign (&p, (std::size_t) alignment, size == 0 ? 1 : size) == 0)
        return p;

    throw std::bad_alloc();
}

#if ORBO_COUNT_MALLOC
void mallocHook (const volatile void*, std::size_t size)
{
    noteAllocation (size);
}
void freeHook (const volatile void*) {}

// Initialised during static initialisation, which registers the hooks; 0 means that they were
// refused.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (mallocHook, freeHook);
#endif
} // namespace

// Under the sanitizer its allocator hook sees every allocation, operator new included; elsewhere
// the global operator new is replaced, forwarding to malloc and free, harmless for other tests.
#if ! ORBO_COUNT_MALLOC
void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
// An exception leaving a noexcept function would end the program, so failure becomes null here.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
// Forwards to the single-object form, so the request is noted once.
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new (size, alignment, tag);
}

// Every form of delete ends in free, matching the malloc or posix_memalign behind every form of
// new; sizes and alignments are not needed.
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (p);
}
#endif

AllocationCounter::AllocationCounter()
{
    // Drops the totals that an earlier counter left on this thread.
    count = 0;
    largest = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = false;
}

int AllocationCounter::getCount() const
{
    return count;
}

std::size_t AllocationCounter::getLargest() const
{
    return largest;
}

bool AllocationCounter::countsMalloc()
{
#if ORBO_COUNT_MALLOC
    return hooksInstalled != 0;
#else
    return false;
#endif
}
