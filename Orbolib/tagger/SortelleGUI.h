#pragma once

#include "Orbolib/gui/LayoutSlots.h"
#include "Orbolib/gui/SimpleStrecher.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SearchArea;
class ResultArea;
class Results;
class Sortelle;
class TagGrit;
class TaggedItem;
class TypeFilterListGUI;

/**
    The browser's editor: the search area, the result area and a preview slot that shows the
    current result's own preview component, one above the other. The main layout places it as
    its first column; it never owns the model. Message thread only.
*/
class SortelleGUI : public SimpleStrecher, public LayoutSlots, public juce::ChangeListener
{
public:
    /** The component ID its row sizes and visibilities are stored under. */
    static constexpr const char* componentId = "Sortelle";

    explicit SortelleGUI (Sortelle& sortelle);
    ~SortelleGUI() override;

    /** The type filter's preferred width, the width the main layout gives the panel; 0 once
        the filter is gone. */
    int getMinimumWidth() const;

    /** The border that would resize the panel; the main layout hides it. */
    juce::ResizableBorderComponent& getResizeBorder() { return *resizeBorder; }

    /** The slot that holds the current result's preview component, or null. */
    juce::Component* getPreviewSlot() const { return previewSlot.getComponent(); }

    SearchArea* getSearchArea() const;
    ResultArea* getResultArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Lays the panel out again and shows the preview of the current result when it is another
        item than the one last asked. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void showCurrentPreview();

    juce::WeakReference<Sortelle> sortelle;
    std::unique_ptr<juce::ResizableBorderComponent> resizeBorder;
    juce::Component::SafePointer<juce::Component> previewSlot;
    juce::Component::SafePointer<SearchArea> searchArea;
    juce::Component::SafePointer<ResultArea> resultArea;
    juce::Component::SafePointer<TypeFilterListGUI> typeFilter;
    // The item whose preview was last asked for: every arriving row sends a change message, and
    // rebuilding the preview each time would delete a preview pad under the press.
    juce::WeakReference<TaggedItem> askedItem;
    juce::WeakReference<Results> results;
    juce::WeakReference<TagGrit> grid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SortelleGUI)
};
