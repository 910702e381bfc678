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
private:
    // A drag holds its objects weakly: one deleted while it runs must not be answered.
    JUCE_DECLARE_WEAK_REFERENCEABLE (DraggableObject)
};
