#pragma once

#include "GestureHelpers.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include "Orbolib/core/HelpRenderer.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/ListItem.h"
#include "Orbolib/core/ListReadInterface.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/Parameter.h"
#include "Orbolib/gui/BriskoLook.h"

#include <atomic>
#include <thread>

/** Whether another thread finds the lock taken now. */
inline bool isLockHeldElsewhere (juce::CriticalSection& lock)
{
    bool entered = false;
    std::thread probe (
        [&]
        {
            entered = lock.tryEnter();
            if (entered)
                lock.exit();
        });
    probe.join();
    return !entered;
}

/** An editor on the desktop with a history, a processing lock and a help renderer of its own. */
class EditorPanel : public juce::Component, public HistorySource, public LockSource, public HelpRenderer
{
public:
    explicit EditorPanel (juce::Rectangle<int> bounds = {80, 80, 400, 300})
    {
        setBounds (bounds);
        addToDesktop (0);
        setVisible (true);
    }

    ~EditorPanel() override { removeFromDesktop(); }

    OrboHistory* getHistory() override { return &history; }
    juce::CriticalSection& getLock() override { return lock; }
    void activateHelp() override { ++helpActivations; }

    /** Whether another thread finds the lock taken now. */
    bool isLockHeldElsewhere() { return ::isLockHeldElsewhere (lock); }

    /** The number of undo steps back to the start of the history. */
    int undoAll()
    {
        int steps = 0;
        while (history.undo())
            ++steps;
        return steps;
    }

    OrboHistory history;
    juce::CriticalSection lock;
    int helpActivations = 0;
};

/** Records, for each change of a parameter, whether the panel's lock was held meanwhile. */
struct LockWitness : public ParameterListener
{
    LockWitness (EditorPanel& p, Parameter& watched)
        : panel (p)
        , parameter (watched)
    {
        parameter.addParameterListener (this);
    }
    ~LockWitness() override { parameter.removeParameterListener (this); }

    void parameterChanged (Parameter&, juce::UndoManager*) override
    {
        ++changes;
        if (!panel.isLockHeldElsewhere())
            ++unlockedChanges;
    }

    EditorPanel& panel;
    Parameter& parameter;
    int changes = 0;
    int unlockedChanges = 0;
};

inline const BriskoLook& look()
{
    return *BriskoLook::getInstance();
}

/** An item list that records whether the panel's processing lock was held at each change of its
    items (the audio thread walks them under that lock). */
template <class ItemList> class LockCheckingListOf : public ItemList
{
public:
    using ItemList::ItemList;

    void addItem (ListItem* item, int index) override
    {
        check();
        ItemList::addItem (item, index);
    }

    void removeItem (ListItem* item) override
    {
        check();
        ItemList::removeItem (item);
    }

    /** A new item without an element is what the list's menu makes: notes a lock held meanwhile. */
    auto createNewItem (const juce::XmlElement* element)
        -> decltype (ItemList::createNewItem (element)) override
    {
        if (element == nullptr && panel != nullptr && panel->isLockHeldElsewhere())
            ++madeWithLock;
        return ItemList::createNewItem (element);
    }

    EditorPanel* panel = nullptr;
    int changes = 0;
    int unlockedChanges = 0;
    int madeWithLock = 0;

private:
    void check()
    {
        if (panel == nullptr)
            return;
        ++changes;
        if (!panel->isLockHeldElsewhere())
            ++unlockedChanges;
    }
};

/** The names of the list's items in order. */
inline juce::String itemNames (ListReadInterface& list)
{
    juce::StringArray names;
    for (auto* item : list.getAllItems())
        names.add (item->getName());
    return names.joinIntoString (" ");
}
