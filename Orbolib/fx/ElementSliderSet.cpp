#include "ElementSliderSet.h"

bool sameParameters (const juce::Array<juce::WeakReference<Parameter>>& held,
                     const juce::Array<Parameter*>& parameters)
{
    if (held.size() != parameters.size())
        return false;

    for (int i = 0; i < parameters.size(); ++i)
        if (held.getReference (i).get() == nullptr ||
            held.getReference (i).get() != parameters.getUnchecked (i))
            return false;

    return true;
}

juce::Array<juce::WeakReference<Parameter>> holdParameters (const juce::Array<Parameter*>& parameters)
{
    juce::Array<juce::WeakReference<Parameter>> held;
    for (auto* p : parameters)
        held.add (p);
    return held;
}

void hideChildrenOfEmptyEditor (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        child->setVisible (false);
}

bool ElementSliderSet::shows (const juce::Array<Parameter*>& parameters) const
{
    return sameParameters (shown, parameters);
}

bool ElementSliderSet::update (juce::Component& parent, const juce::Array<Parameter*>& parameters)
{
    if (shows (parameters) && sliders.size() == parameters.size())
        return false;

    sliders.clear();

    for (auto* p : parameters)
    {
        auto* slider = sliders.add (new ToolbarSlider (0, p, {}, false));

        // Opaque sliders that cover the editor keep its own paint from running, and that paint
        // hides them once the element is gone; a slider keeps a face it drew for a dead parameter.
        slider->setOpaque (false);
        parent.addAndMakeVisible (slider);
    }

    shown = holdParameters (parameters);
    return true;
}
