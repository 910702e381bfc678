#pragma once

#include <cstddef>

/**
    Counts the heap allocations of the calling thread while a counter is alive: every global
    operator new and, in sanitizer builds, every malloc (FFTW and SSE2Buffer allocate with malloc).
    Other threads and the rest of the test program are not affected.
*/
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    /** Allocations seen on this thread since construction. */
    int getCount() const;

    /** The size in bytes of the largest of them (0 when there was none). */
    std::size_t getLargest() const;

    /** Whether malloc itself is counted (only where the sanitizer offers its hooks). */
    static bool countsMalloc();
};
