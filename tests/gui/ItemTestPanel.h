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

using LockCheckingList = LockCheckingListOf<TestAudioItemList>;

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
