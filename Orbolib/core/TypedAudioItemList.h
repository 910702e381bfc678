#pragma once

#include "AudioItemList.h"
#include "DragPayload.h"

#include <type_traits>

/**
    The item list of one item type T: it mirrors its items as T and keeps the active ones (active
    and audible), and it moves or copies items of its type dropped onto it.
*/
template <class T> class TypedAudioItemList : public AudioItemList
{
    static_assert (std::is_base_of_v<AudioItem, T>, "a typed item list holds items");

public:
    TypedAudioItemList() = default;

    ~TypedAudioItemList() override
    {
        const juce::ScopedLock sl (getLock());
        activeItems.clear();
        typedItems.clear();
    }

    /** Only items of type T that are not in the list yet get in. */
    void addItem (ListItem* item, int index) override
    {
        auto* typed = dynamic_cast<T*> (item);
        if (typed == nullptr || typedItems.contains (typed))
            return;

        {
            const juce::ScopedLock sl (getLock());
            typedItems.insert (index, typed);
        }

        AudioItemList::addItem (item, index);
        itemAdded (typed);
        updateActive (typed, false);
    }

    void removeItem (ListItem* item) override
    {
        auto* typed = dynamic_cast<T*> (item);
        if (typed == nullptr || !typedItems.contains (typed))
            return;

        updateActive (typed, true);

        {
            const juce::ScopedLock sl (getLock());
            typedItems.removeAllInstancesOf (typed);
        }

        AudioItemList::removeItem (item);
        itemRemoved (typed);
    }

    /** An item of this list joins the active items when it is active and audible, else it leaves them. */
    void updateActive (AudioItem* item, bool remove) override
    {
        auto* typed = dynamic_cast<T*> (item);
        if (typed == nullptr)
            return;

        {
            const juce::ScopedLock sl (getLock());

            // An item outside the list (in the trash) never joins: the audio thread would walk it.
            if (!remove && typed->isActive() && typed->isAudible() && typedItems.contains (typed))
                activeItems.addIfNotAlreadyThere (typed);
            else
                activeItems.removeAllInstancesOf (typed);
        }

        sendChangeMessage();
    }

    /** Rebuilds the active items in list order after the set recomputed. */
    virtual void setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems)
    {
        {
            const juce::ScopedLock sl (getLock());
            activeItems.clearQuick();

            for (auto* item : typedItems)
                if (item->isActive() && audibleItems.contains (static_cast<MuteSoloItem*> (item)))
                    activeItems.add (item);
        }

        sendChangeMessage();
    }

    void muteSoloChanged (const juce::Array<MuteSoloItem*>& audibleItems) override
    {
        setActiveItems (audibleItems);
    }

    /** T's class name in lower case. */
    juce::String getItemTypeName() const override { return T::getXmlClassName().toLowerCase(); }

    bool takesDroppedItem (AudioItem* item) const override { return dynamic_cast<T*> (item) != nullptr; }

    /** An item of type T is taken as it is; otherwise the tagged items decide. */
    bool canLoadDroppedPresets (DragPayload* payload) override
    {
        if (payload != nullptr && dynamic_cast<T*> (payload->getFirstAudioItem()) != nullptr)
            return true;

        return AudioItemList::canLoadDroppedPresets (payload);
    }

    /** Moves or copies a dropped item of type T, else loads the dropped presets; then recomputes. */
    void loadDroppedPresets (int x, int y, DragPayload* payload) override
    {
        if (payload == nullptr)
            return;

        if (auto* item = dynamic_cast<T*> (payload->getFirstAudioItem()))
            loadDroppedItem (*item, *payload);
        else
            AudioItemList::loadDroppedPresets (x, y, payload);

        getMuteSoloSet().handleAsyncUpdate();
    }

    /** Called after an item was added. */
    virtual void itemAdded (T* item) { juce::ignoreUnused (item); }

    /** Called after an item was removed. */
    virtual void itemRemoved (T* item) { juce::ignoreUnused (item); }

    /** The items as T, in list order. */
    const juce::Array<T*>& getTypedItems() const { return typedItems; }

    /**
        The active, audible items. The audio thread walks this array only while it holds the
        processing lock; it is changed (and may reallocate) only while that lock is held too, and
        under the list's own lock, which a reader on another thread may take instead.
    */
    const juce::Array<T*>& getActiveItems() const { return activeItems; }

private:
    juce::Array<T*> typedItems;
    juce::Array<T*> activeItems;
};
