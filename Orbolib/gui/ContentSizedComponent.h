#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A container that owns its children, lays them side by side (the last added first) and sizes
    itself along its axis to their total; each child takes at least a row height. */
class ContentSizedComponent : public juce::Component
{
public:
    enum Orientation
    {
        vertical = 0,
        horizontal = 1
    };

    explicit ContentSizedComponent (int orientation);
    ~ContentSizedComponent() override;

    /** Takes the component over and shows it. */
    void addItem (juce::Component* component);

    /** Deletes the items, the last first. */
    void clearItems();

    /** The item's index, or -1. */
    int indexOfItem (juce::Component* component) const;

    /** The item's size along the axis, at least a row height. */
    int getItemExtent (juce::Component* component) const;

    int getContentSize() const;
    int getOrientation() const { return orientation; }
    int getExtent() const;
    int getNumItems() const { return items.size(); }

    /** The item added at the index (the first added is 0), or null. */
    juce::Component* getItem (int index) const { return items[index]; }

    /** Resizes along the axis to the content, or lays out again when the size already fits. */
    void updateSize();

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    int orientation;
    juce::OwnedArray<juce::Component> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentSizedComponent)
};
