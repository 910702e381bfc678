#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/**
    An object that audio-thread readers may hold without a lock (a voice reading a chain element
    or an envelope). While its use count is above 0, DeferredDeleter keeps it alive.

    A reader takes its use while the object is still reachable under the processing lock (for
    instance when a voice starts), so once the message thread has taken the object out of every
    list under that lock, a count of 0 means no reader can hold it any more.
*/
class DeferredDeletable
{
public:
    DeferredDeletable() = default;
    virtual ~DeferredDeletable();

    // A copy is a new object: no reader holds it yet.
    DeferredDeletable (const DeferredDeletable&) noexcept {}
    DeferredDeletable& operator= (const DeferredDeletable&) noexcept { return *this; }

    /** Marks the object in use by one more audio-thread reader. */
    void retainForAudio() noexcept { audioUsers.fetch_add (1, std::memory_order_relaxed); } // audio thread

    /** Ends one reader's use; the reader must not touch the object afterwards. */
    void releaseFromAudio() noexcept; // audio thread

    bool isUsedByAudio() const noexcept { return audioUsers.load (std::memory_order_acquire) != 0; }

private:
    std::atomic<int> audioUsers{0};
};

/** Holds one audio-thread use of an object for its own lifetime. */
class ScopedAudioUse
{
public:
    explicit ScopedAudioUse (DeferredDeletable* object) noexcept
        : used (object)
    {
        if (used != nullptr)
            used->retainForAudio();
    }

    ~ScopedAudioUse()
    {
        if (used != nullptr)
            used->releaseFromAudio();
    }

private:
    DeferredDeletable* used;
    JUCE_DECLARE_NON_COPYABLE (ScopedAudioUse)
};
