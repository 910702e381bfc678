/*
 * Passes the latest block of audio from one writer to any number of readers through a single
 * buffer guarded by a spin lock. Each write replaces the block and raises a sequence number, which
 * a reader compares with the last one it saw. Nothing is queued, so a reader that falls behind
 * gets only the newest block.
 */
#include "SideChainSource.h"

#include <algorithm>

SideChainSource::SideChainSource (int capacityFrames, const DependecyNode* o)
    : owner (o)
{
    prepare (capacityFrames);
}

void SideChainSource::prepare (int capacityFrames)
{
    // Allocated outside the lock; only the swap waits for a copy in progress.
    SSE2Buffer fresh (std::max (0, capacityFrames));
    const juce::SpinLock::ScopedLockType sl (lock);
    // The old storage moves into fresh, which is declared before the lock and so is freed only
    // after its release.
    std::swap (buffer, fresh);
    frames = 0;
}

int SideChainSource::getCapacity() const noexcept
{
    return buffer.getSize();
}

void SideChainSource::write (const SSE2Buffer& block, int numFrames, double rate) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    if (isGone())
        return;

    // A 512-frame block written into a capacity of 256 keeps its first 256 frames.
    const int n = std::clamp (std::min (numFrames, block.getSize()), 0, buffer.getSize());
    std::copy (block.getData(), block.getData() + n, buffer.getData());
    frames = n;
    processingRate = rate;
    sequence.fetch_add (1, std::memory_order_acq_rel);
}

int SideChainSource::readNewBlock (SSE2Buffer& destination, int maxFrames, double rate,
                                   std::uint64_t& lastSeen) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    if (isGone())
        return 0;

    const auto now = sequence.load (std::memory_order_acquire);
    if (now == lastSeen)
        return 0;

    // Marked as seen before the rate check, so a block at another rate is skipped for good, not
    // retried.
    lastSeen = now;
    if (processingRate != rate)
        return 0;

    const int n = std::clamp (std::min (maxFrames, frames), 0, destination.getSize());
    std::copy (buffer.getData(), buffer.getData() + n, destination.getData());
    return n;
}

void SideChainSource::markGone() noexcept
{
    // Under the lock: once this returns, no copy is in progress and none follows.
    const juce::SpinLock::ScopedLockType sl (lock);
    gone.store (true, std::memory_order_release);
}
