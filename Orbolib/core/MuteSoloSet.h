#pragma once

#include <juce_events/juce_events.h>

class MuteSoloItem;

/**
    The group within which solo works (one per item list). An item is audible when it is soloed,
    or when no member is soloed and it is not muted.
*/
class MuteSoloSet : public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The audible members, in reverse member order. */
        virtual void muteSoloChanged (const juce::Array<MuteSoloItem*>& audibleItems) = 0;
    };

    MuteSoloSet();
    ~MuteSoloSet() override;

    /** In exclusive mode soloing one member un-solos all others. */
    void setExclusiveSolo (bool shouldBeExclusive) { exclusiveSolo = shouldBeExclusive; }
    bool isExclusiveSolo() const { return exclusiveSolo; }

    /** Adds the listener once. */
    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeAllInstancesOf (listener); }

    /** The recomputation. Members call it directly after each change; nothing posts it. */
    void handleAsyncUpdate() override;

    const juce::Array<MuteSoloItem*>& getItems() const { return items; }
    const juce::Array<MuteSoloItem*>& getSoloedItems() const { return soloedItems; }

private:
    friend class MuteSoloItem;

    juce::Array<MuteSoloItem*> soloedItems;
    juce::Array<Listener*> listeners;
    bool exclusiveSolo = false;
    juce::Array<MuteSoloItem*> items;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MuteSoloSet)
    JUCE_DECLARE_NON_COPYABLE (MuteSoloSet)
};
