/*
 * Rebuilds the soloed array and the audible flags from scratch out of the members' flags, then
 * tells the members and after them the listeners.
 */
#include "MuteSoloSet.h"
#include "MuteSoloItem.h"

MuteSoloSet::MuteSoloSet() = default;

// Members hold the set weakly; they are left without a set.
MuteSoloSet::~MuteSoloSet()
{
    cancelPendingUpdate();
}

void MuteSoloSet::handleAsyncUpdate()
{
    soloedItems.clearQuick();
    juce::Array<MuteSoloItem*> unmuted;

    for (int i = items.size(); --i >= 0;)
    {
        auto* item = items.getUnchecked (i);
        item->audible = false;

        if (item->soloed)
            soloedItems.add (item);

        if (!item->muted)
            unmuted.add (item);
    }

    // Solo beats mute: with A muted and soloed and B neither, only A is audible.
    const auto audibleItems = soloedItems.isEmpty() ? unmuted : soloedItems;

    for (auto* item : audibleItems)
        item->audible = true;

    // Callbacks may shrink the array; items[i] gives null out of range.
    for (int i = items.size(); --i >= 0;)
        if (auto* item = items[i])
            item->audibleChanged();

    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->muteSoloChanged (audibleItems);
}
