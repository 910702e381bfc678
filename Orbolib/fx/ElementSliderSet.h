#pragma once

#include "Orbolib/core/Parameter.h"
#include "Orbolib/gui/ToolbarSlider.h"

/**
    The sliders an element editor shows, one per parameter, and the parameters they were made
    for, held weakly. A change message of the element (a hover highlight, a selection, a mute)
    keeps them, so a gesture in progress keeps its slider; only another parameter list rebuilds
    them, and a parameter that is gone counts as another list.
*/
class ElementSliderSet
{
public:
    /** Whether the sliders were made for exactly these parameters, in this order. */
    bool shows (const juce::Array<Parameter*>& parameters) const;

    /** Makes new sliders in the parent when the parameters differ; true when it rebuilt. */
    bool update (juce::Component& parent, const juce::Array<Parameter*>& parameters);

    int size() const { return sliders.size(); }
    ToolbarSlider* operator[] (int index) const { return sliders[index]; }
    const juce::OwnedArray<ToolbarSlider>& getSliders() const { return sliders; }

private:
    juce::OwnedArray<ToolbarSlider> sliders;
    juce::Array<juce::WeakReference<Parameter>> shown;
};

/** Whether the parameters are, in order, those the weak list was taken from; a dead entry differs. */
bool sameParameters (const juce::Array<juce::WeakReference<Parameter>>& held,
                     const juce::Array<Parameter*>& parameters);

/** The weak list of the parameters. */
juce::Array<juce::WeakReference<Parameter>> holdParameters (const juce::Array<Parameter*>& parameters);

/** Once its element is gone an editor shows nothing: its children are hidden (children hold
    their models weakly too, but keep drawing their faces). */
void hideChildrenOfEmptyEditor (juce::Component& editor);
