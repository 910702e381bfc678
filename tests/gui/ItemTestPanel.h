#pragma once

#include "SliderTestPanel.h"
#include "core/AudioItemTestTypes.h"

#include "Orbolib/gui/AudioDragAndDropContainer.h"
#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/WidgetKit.h"

#include <algorithm>

/** An editor panel that is also the editor's drag container, so rows can be dragged in it. */
class ItemPanel : public EditorPanel, public AudioDragAndDropContainer
{
public:
    explicit ItemPanel (juce::Rectangle<int> bounds = {80, 80, 400, 400})
        : EditorPanel (bounds)
    {
        WidgetKit::install();
    }

    /** Ends what JUCE still runs of a drag (the image's fade-out, the running check). */
    void finishDrags()
    {
        pumpUntil ([this] { return !isDragAndDropActive(); }, 3000);
    }
};

/** An item list that records whether the panel's processing lock was held at each change of its
    items (the audio thread walks them under that lock). */
class LockCheckingList : public TestAudioItemList
{
public:
    void addItem (ListItem* item, int index) override
    {
        check();
        TestAudioItemList::addItem (item, index);
    }

    void removeItem (ListItem* item) override
    {
        check();
        TestAudioItemList::removeItem (item);
    }

    EditorPanel* panel = nullptr;
    int changes = 0;
    int unlockedChanges = 0;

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

/** The children of a component that are item rows, from top (or left) to bottom. */
inline juce::Array<AudioItemComp*> itemRowsOf (const juce::Component& parent)
{
    juce::Array<AudioItemComp*> rows;
    for (auto* child : parent.getChildren())
        if (auto* row = dynamic_cast<AudioItemComp*> (child))
            rows.add (row);
    std::sort (rows.begin(), rows.end(),
               [] (auto* a, auto* b) { return a->getY() + a->getX() < b->getY() + b->getX(); });
    return rows;
}

/** The names of the list's selected items in selection order, the last selected last. */
inline juce::String selectedNames (ListReadInterface& list)
{
    juce::StringArray names;
    auto& selection = list.getSelection();
    for (int i = 0; i < selection.getNumSelected(); ++i)
        names.add (selection.getSelectedItem (i)->getName());
    return names.joinIntoString (" ");
}

/** The names of the list's items in order. */
inline juce::String itemNames (ListReadInterface& list)
{
    juce::StringArray names;
    for (auto* item : list.getAllItems())
        names.add (item->getName());
    return names.joinIntoString (" ");
}
