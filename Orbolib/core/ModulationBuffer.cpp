#include "ModulationBuffer.h"

#include <algorithm>
#include <cstdlib>

ModulationBuffer::~ModulationBuffer()
{
    std::free (storage);
}

void ModulationBuffer::ensure (int numSamples)
{
    numSamples = std::max (0, numSamples);

    if (capacity < numSamples)
    {
        std::free (storage);
        storage = static_cast<double*> (std::malloc (sizeof (double) * static_cast<size_t> (numSamples)));
        capacity = storage != nullptr ? numSamples : 0;
    }

    data = storage;
    size = std::min (numSamples, capacity);
    lastIndex = static_cast<float> (size - 1);
}
