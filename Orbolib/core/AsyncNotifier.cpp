#include "AsyncNotifier.h"

JUCE_IMPLEMENT_SINGLETON (AsyncNotifier)

AsyncNotifier::Receiver::Receiver()
{
    if (auto* n = AsyncNotifier::getInstance())
        n->add (*this);
}

AsyncNotifier::Receiver::~Receiver()
{
    if (auto* n = notifier.load (std::memory_order_acquire))
        n->remove (*this);
}

void AsyncNotifier::Receiver::requestNotification() noexcept
{
    pending.store (true, std::memory_order_release);

    if (auto* n = notifier.load (std::memory_order_acquire))
        n->anyPending.store (true, std::memory_order_release);
}

AsyncNotifier::AsyncNotifier() = default;

AsyncNotifier::~AsyncNotifier()
{
    stopTimer();

    const juce::ScopedLock sl (lock);
    for (auto* r : receivers)
        r->notifier.store (nullptr, std::memory_order_release);

    receivers.clear();
    clearSingletonInstance();
}

void AsyncNotifier::add (Receiver& r)
{
    const juce::ScopedLock sl (lock);
    r.index = receivers.size();
    receivers.push_back (&r);
    r.notifier.store (this, std::memory_order_release);
    ++generation;

    // A timer needs the message manager; receivers made before it exists start it later.
    if (! timerStarted && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        timerStarted = true;
        startTimer (pollIntervalMs);
    }
}

void AsyncNotifier::remove (Receiver& r)
{
    const juce::ScopedLock sl (lock);

    if (r.index < receivers.size() && receivers[r.index] == &r)
    {
        auto* last = receivers.back();
        receivers[r.index] = last;
        last->index = r.index;
        receivers.pop_back();
    }

    r.notifier.store (nullptr, std::memory_order_release);
    ++generation;

    // A receiver deleted on another thread while the message thread calls it must outlive the call.
    while (dispatching == &r && ! juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::ScopedUnlock ul (lock);
        juce::Thread::yield();
    }
}

void AsyncNotifier::timerCallback()
{
    if (! anyPending.exchange (false, std::memory_order_acq_rel))
        return;

    const juce::ScopedLock sl (lock);
    const auto generationAtStart = generation;

    for (size_t i = 0; i < receivers.size(); ++i)
    {
        auto* r = receivers[i];
        if (! r->pending.exchange (false, std::memory_order_acq_rel))
            continue;

        dispatching = r;
        {
            // Receivers may create or delete receivers (and take other locks) while they are called.
            const juce::ScopedUnlock ul (lock);
            r->handleNotification();
        }
        dispatching = nullptr;
    }

    // Removals move receivers to places already scanned; look again at the next poll.
    if (generation != generationAtStart)
        anyPending.store (true, std::memory_order_release);
}
