#pragma once

#include <juce_core/juce_core.h>

/** An object with an icon of the icon sheet. */
class IconSource
{
public:
    virtual ~IconSource() = default;
    virtual juce::String getIconName() const = 0;
};

/** Marks objects the editor lets the user drag. */
class DraggableObject : public virtual IconSource
{
};
