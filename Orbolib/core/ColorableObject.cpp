#include "ColorableObject.h"

void ColorableObject::addColorListener (ColorListener* listener)
{
    if (listener == nullptr || listener == this)
        return;

    for (auto& existing : colorListeners)
        if (existing.get() == listener)
            return;

    colorListeners.add (listener);
}

void ColorableObject::removeColorListener (ColorListener* listener)
{
    colorListeners.removeIf ([listener] (juce::WeakReference<ColorListener>& l)
                             { return l.get() == listener || l.get() == nullptr; });
}

void ColorableObject::notifyColorListeners (juce::Colour newColour)
{
    // A follower may remove others while it is told; the index is checked again on every step.
    for (int i = colorListeners.size(); --i >= 0;)
        if (i < colorListeners.size())
            if (auto* l = colorListeners.getReference (i).get())
                l->colourChanged (newColour);
}
