#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The kit's layout container: rows stacked in one direction (one above the other, or side by
    side) with a draggable bar between neighbours. Each row's size and visibility are kept in the
    editor's UI state under the container's component ID, so the arrangement survives reopening.
    Message thread only.
*/
class SimpleStrecher : public juce::Component, public juce::ComponentListener
{
public:
    /** One row: sizes in the layout manager's convention (positive pixels, negative proportions). */
    class LayoutRow
    {
    public:
        LayoutRow (SimpleStrecher& owner, juce::Component* rowComponent, bool fills, bool storesVisibility,
                   double minimumSize, double maximumSize, double preferredSize);
        ~LayoutRow();

        /** Equal minimum, maximum and size: the bars beside it cannot move. */
        bool isFixed() const { return size == minimum && size == maximum; }

        double minimum, maximum, size;
        bool fillsRemainingSpace;
        bool visibilityStored;
        int layoutIndex = -1;
        std::unique_ptr<juce::Component> component;
        juce::Component::SafePointer<SimpleStrecher> strecher;

    private:
        JUCE_DECLARE_NON_COPYABLE (LayoutRow)
    };

    /** Restored sizes beyond this are refused, as are non-finite ones and ones below -1. */
    static constexpr double maximumRestoredSize = 16384.0;

    SimpleStrecher (bool vertical, bool fitToContent);
    ~SimpleStrecher() override;

    /** Appends a row that owns the component; the layout is built at the next parent change or resize. */
    void addRow (juce::Component* component, bool fillsRemainingSpace, bool visibilityStored, double minimum,
                 double maximum, double size);

    /** Writes each row's size and visibility into the UI state, when there is one to write to. */
    void saveLayoutState();

    /** Rebuilds bars and layout from the visible rows; at zero size only marks it for the next resize. */
    void relayout();

    int getNumRows() const { return rows.size(); }
    LayoutRow* getRow (int index) const { return rows[index]; }
    int getNumBars() const { return bars.size(); }
    juce::StretchableLayoutResizerBar* getBar (int index) const { return bars[index]; }
    bool isStateRestored() const { return stateRestored; }

    void parentHierarchyChanged() override;
    void resized() override;
    void componentMovedOrResized (juce::Component&, bool, bool) override {}
    void componentVisibilityChanged (juce::Component& component) override;

private:
    void restoreLayoutState (juce::XmlElement& record);
    double rowLengthInPixels (const LayoutRow& row) const;
    int lengthAlong() const { return vertical ? getHeight() : getWidth(); }

    juce::Array<juce::Component*> items;
    juce::OwnedArray<LayoutRow> rows;
    juce::OwnedArray<juce::StretchableLayoutResizerBar> bars;
    juce::StretchableLayoutManager layout;
    const bool vertical;
    const bool fitToContent;
    bool stateRestored = false;
    bool relayoutPending = false;
    bool restoring = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleStrecher)
};
