/*
 * Drives the repaints of registered components from one shared timer. Constructors add their
 * component to its array and destructors take it out, both under the timer's lock, which
 * timerCallback also holds while it walks the array. The first registration creates and starts the
 * timer.
 */
#include "LimitedRepaintComp.h"

#include <atomic>

namespace
{
std::atomic<LimitedRepaintTimer*> instance{nullptr};

juce::CriticalSection& creationLock()
{
    static juce::CriticalSection lock;
    return lock;
}
} // namespace

LimitedRepaintTimer& getLimitedRepaintTimer()
{
    const juce::ScopedLock sl (creationLock());

    if (instance.load() == nullptr)
    {
        auto* timer = new LimitedRepaintTimer();
        instance = timer;
        timer->startTimer (LimitedRepaintTimer::periodMs);
    }

    return *instance.load();
}

LimitedRepaintTimer* LimitedRepaintTimer::getIfExists()
{
    return instance.load();
}

LimitedRepaintTimer::~LimitedRepaintTimer()
{
    stopTimer();
    const juce::ScopedLock sl (creationLock());
    instance = nullptr;
}

void LimitedRepaintTimer::timerCallback()
{
    const juce::ScopedLock sl (lock);
    ++tick;

    for (int i = size(); --i >= 0;)
    {
        // Checked again on each step: prepareRepaint may delete other components, whose
        // destructors shrink the array mid-walk because the lock is re-entrant.
        if (i >= size())
            continue;

        auto* c = getUnchecked (i);

        // With an interval of 3, ticks 3, 6 and 9 qualify, 123 ms apart.
        if (tick % juce::jmax (1, c->repaintInterval) == 0 && (c->needsRepaint || c->repaintRequested))
        {
            // Cleared first, so that prepareRepaint can set it again for a later tick.
            c->needsRepaint = false;
            c->prepareRepaint();
            c->repaint();
        }
    }
}

LimitedRepaintComp::LimitedRepaintComp()
{
    auto& timer = getLimitedRepaintTimer();
    const juce::ScopedLock sl (timer.lock);
    timer.add (this);
}

LimitedRepaintComp::~LimitedRepaintComp()
{
    // After shutdown the timer is gone; asking for it here would create it again.
    if (auto* timer = LimitedRepaintTimer::getIfExists())
    {
        const juce::ScopedLock sl (timer->lock);
        timer->removeAllInstancesOf (this);
    }
}
