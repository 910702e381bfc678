#include "EQInstanceList.h"
#include "EQScenes.h"

#include <atomic>
#include <mutex>

namespace
{
std::atomic<EQInstanceList*> theInstance{nullptr};

std::recursive_mutex& creationMutex()
{
    // Never destroyed: an instance may ask for the list while the process shuts down. Recursive:
    // a call made during the list's own construction reaches the guard instead of deadlocking.
    static auto* m = new std::recursive_mutex();
    return *m;
}
} // namespace

EQInstanceList* EQInstanceList::getInstance()
{
    if (auto* existing = theInstance.load (std::memory_order_acquire))
        return existing;

    const std::lock_guard<std::recursive_mutex> sl (creationMutex());
    if (auto* existing = theInstance.load (std::memory_order_acquire))
        return existing;

    static bool creating = false;
    if (creating)
        return nullptr;

    creating = true;
    auto* fresh = new EQInstanceList();
    creating = false;
    theInstance.store (fresh, std::memory_order_release);
    return fresh;
}

EQInstanceList* EQInstanceList::getInstanceWithoutCreating() noexcept
{
    return theInstance.load (std::memory_order_acquire);
}

EQInstanceList::~EQInstanceList()
{
    auto* self = this;
    theInstance.compare_exchange_strong (self, nullptr);

    // The entries belong to their chains: forgotten here, never deleted.
    items.clear();
    listeners.clear();
}

void EQInstanceList::insertItem (ListItem* item, int index)
{
    OwnedList<EQScenes>::insertItem (item, index);
}

void EQInstanceList::removeItem (ListItem* item)
{
    OwnedList<EQScenes>::removeItem (item);
}

EQScenes* EQInstanceList::getInstanceAt (int index) const
{
    return items[index];
}

EQScenes* EQInstanceList::findById (const juce::Uuid& wantedId) const
{
    if (wantedId.isNull())
        return nullptr;

    for (int i = items.size(); --i >= 0;)
        if (auto* s = items.getUnchecked (i); s->getId() == wantedId)
            return s;

    return nullptr;
}

EQScenes* EQInstanceList::findByName (const juce::String& wantedName) const
{
    for (int i = items.size(); --i >= 0;)
        if (auto* s = items.getUnchecked (i); s->getName() == wantedName)
            return s;

    return nullptr;
}
