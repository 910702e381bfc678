#include "BitDepthFactorMap.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace
{
std::mutex creationMutex;
std::atomic<BitDepthFactorMap*> instance{nullptr};

// Guards against a second table while the first is being made by the same thread.
bool creating = false;
} // namespace

BitDepthFactorMap::BitDepthFactorMap()
    : FloatBuffer<double, double> (numEntries)
{
    // 23 / 5119 in double precision, so the last entry is exactly 2^24.
    const double step = 0.004493065051767923;
    auto* e = getEntries();
    for (int i = 0; i < numEntries; ++i)
        e[i] = std::pow (2.0, 1.0 + i * step);
}

BitDepthFactorMap::~BitDepthFactorMap()
{
    instance.store (nullptr, std::memory_order_release);
}

BitDepthFactorMap* BitDepthFactorMap::getBitDepthFactorMap()
{
    if (auto* map = instance.load (std::memory_order_acquire))
        return map;

    const std::lock_guard<std::mutex> lock (creationMutex);
    if (auto* map = instance.load (std::memory_order_acquire))
        return map;

    if (creating)
        return nullptr;

    creating = true;
    auto* map = new BitDepthFactorMap();
    creating = false;
    instance.store (map, std::memory_order_release);
    return map;
}
