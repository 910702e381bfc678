/*
 * Manages one heap block of doubles, where capacity counts the allocated samples and size the
 * valid ones.
 */
#include "ModulationBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

ModulationBuffer::~ModulationBuffer()
{
    std::free (storage);
}

void ModulationBuffer::ensure (int numSamples)
{
    numSamples = std::max (0, numSamples);

    if (capacity < numSamples)
    {
        // Freed before allocating, so growing here drops the old samples, whereas reserve copies
        // them.
        std::free (storage);
        storage = static_cast<double*> (std::malloc (sizeof (double) * static_cast<size_t> (numSamples)));
        capacity = storage != nullptr ? numSamples : 0;
    }

    data = storage;
    // If the allocation failed, capacity is 0, so size becomes 0 and lastIndex −1.
    size = std::min (numSamples, capacity);
    lastIndex = static_cast<float> (size - 1);
}

void ModulationBuffer::reserve (int numSamples)
{
    if (numSamples <= capacity)
        return;

    auto* grown = static_cast<double*> (std::malloc (sizeof (double) * static_cast<size_t> (numSamples)));
    if (grown == nullptr)
        return;

    if (storage != nullptr && size > 0)
        std::memcpy (grown, storage, sizeof (double) * static_cast<size_t> (size));

    std::free (storage);
    storage = grown;
    capacity = numSamples;

    // On a new buffer, reserve (512) gives capacity 512 but leaves data null and size 0 until
    // ensure runs.
    if (data != nullptr || size > 0)
        data = storage;
}

void ModulationBuffer::release()
{
    std::free (storage);
    storage = nullptr;
    data = nullptr;
    capacity = 0;
    size = 0;
    lastIndex = -1.0f;
}
