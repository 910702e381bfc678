#pragma once

#include "Orbolib/core/SSE2Buffer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

class DependecyNode;

/**
    The processed block of one EQ instance, offered to the dynamic bands of others as their side
    chain. Reference counted: a band holds it from the message thread, so the source may go away
    while a band still reads it; a gone source is never read. The buffer is sized ahead, and the
    lock is taken last and only for a copy, so readers and the writer on two audio threads never
    wait on anything but that copy.
*/
class SideChainSource : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SideChainSource>;

    /** The node of the instance that fills it, compared as identity only. */
    explicit SideChainSource (int capacityFrames = 0, const DependecyNode* owner = nullptr);

    /** Sizes the buffer for blocks of up to that many frames. Message thread. */
    void prepare (int capacityFrames);

    /** Stores up to the capacity's frames of a block processed at the rate and counts a new block. Audio thread. */
    void write (const SSE2Buffer& block, int numFrames, double rate) noexcept;

    /**
        Copies at most maxFrames frames into destination when the block is newer than lastSeen and
        was processed at rate; lastSeen follows. Returns the frames copied, 0 when none may be used
        (not new, another rate, gone). Audio thread.
    */
    int readNewBlock (SSE2Buffer& destination, int maxFrames, double rate, std::uint64_t& lastSeen) noexcept;

    /** The instance is going: once this returns nothing is written or read. Any thread. */
    void markGone() noexcept;
    bool isGone() const noexcept { return gone.load (std::memory_order_acquire); }

    const DependecyNode* getOwner() const noexcept { return gone.load() ? nullptr : owner; }
    std::uint64_t getSequenceNumber() const noexcept { return sequence.load (std::memory_order_acquire); }
    int getCapacity() const noexcept;

private:
    juce::SpinLock lock;
    SSE2Buffer buffer;
    int frames = 0;
    double processingRate = 0.0;
    std::atomic<std::uint64_t> sequence{0};
    std::atomic<bool> gone{false};
    const DependecyNode* owner;

    JUCE_DECLARE_NON_COPYABLE (SideChainSource)
};
