#pragma once

#include "Orbolib/core/Length.h"
#include "Orbolib/core/ListItem.h"
#include "Orbolib/core/NamableObject.h"

/**
    Anything with an extent on the time line: a length in its own units (sample frames, beats) and
    a rule that snaps a position to something nearby.
*/
class Part : public virtual ListItem, public virtual SimpleNamableObject, public virtual Length
{
public:
    /** What snap answers when the rule finds no position to snap to. */
    static constexpr double noSnap = -1.0;

    ~Part() override = default;

    /** The position, in the part's own units, moved by the part's snapping rule; noSnap when the rule
        finds nothing. The default leaves it unchanged. */
    virtual double snap (double position) { return position; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Part)
};
