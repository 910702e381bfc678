#pragma once

#include "instrument/Voice.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/DeferredDeletable.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/**
    The pool of voices of one kind (a layer's or a pad's). Voices are made only on the message
    thread, outside every lock, and handed to the pool under its lock; the audio thread only takes
    and returns them. A start that finds the pool empty starts nothing, is counted and asks for a
    top-up through the project notifier.

    Lock order: a group's lock may be held when the pool's lock is taken; nothing is taken under
    the pool's lock.
*/
class VoiceSource : private AsyncNotifier::Receiver
{
public:
    /** The most voices a pool is filled to. */
    static constexpr int maxPoolSize = 256;

    /** The owner, when given, is retained for audio while any of its voices is out of the pool. */
    explicit VoiceSource (DeferredDeletable* ownerToRetain = nullptr);

    /** Clears the pool; voices still playing are finished first. */
    ~VoiceSource() override;

    /** A new voice of the owner's kind. Message thread. */
    virtual Voice* createVoice() = 0;

    /** The voice limit of the owner's group, 0 without one. */
    virtual int getPreferredVoiceCount() = 0;

    /** Whether the pool may hold voices now (a template layer holds none). */
    virtual bool canFillPool() { return true; }

    /** 2 × the limit clamped to 1..128, at most maxPoolSize; 0 when the pool may not fill. */
    int getTargetPoolSize();

    /** The most recently returned free voice, or null (counted, top-up requested). Audio thread. */
    Voice* obtainVoice() noexcept;

    /** A finished voice comes back. Audio thread. */
    void returnVoice (Voice& voice) noexcept;

    /**
        Deletes the free voices and retires the ones still out: they are deleted on the message
        thread once finished. Message thread.
    */
    void clearVoices();

    /** Tops the pool up to its target: voices made outside every lock, handed over under the lock. */
    void ensurePoolSize();

    /** clearVoices, then ensurePoolSize. */
    void refillVoices();

    /** Asks for a top-up on the message thread at the notifier's next poll, outside every lock. */
    void requestPoolFill() noexcept { requestNotification(); }

    /** Finishes every voice still out of the pool (owners call it before their parts go). */
    void finishPlayingVoices();

    /** Deletes the retired voices that have finished. Message thread. */
    void deleteFinishedVoices();

    int getPoolSize() const;
    int getNumFreeVoices() const;
    int getNumRetiredVoices() const;
    int getNumMissedStarts() const noexcept { return missedStarts.load (std::memory_order_relaxed); }

    /** Calls the function on every pooled voice (free or out) under the pool's lock. */
    void forEachVoice (const std::function<void (Voice&)>& function);

    juce::CriticalSection& getPoolLock() { return lock; }

protected:
    /** Called on the message thread for voices about to join the pool, before any lock is taken. */
    virtual void prepareNewVoice (Voice& voice) { juce::ignoreUnused (voice); }

    /** Called on the message thread after each requested top-up, outside every lock. */
    virtual void poolNotified() {}

private:
    void handleNotification() override;

    juce::CriticalSection lock;
    std::vector<std::unique_ptr<Voice>> allVoices;
    std::vector<Voice*> freeVoices;
    std::vector<std::unique_ptr<Voice>> retiredVoices;
    DeferredDeletable* owner;
    std::atomic<int> missedStarts{0};

    JUCE_DECLARE_NON_COPYABLE (VoiceSource)
};
