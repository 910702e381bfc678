#pragma once

#include "CopyableObject.h"
#include "Part.h"

#include "Orbolib/core/ClassMessageBroadcaster.h"
#include "Orbolib/core/SimpleParameter.h"

class Loop;

/**
    One position on a part, normalised to the part's length (0 start, 1 end) and kept as the value
    of a parameter, so that it persists, shows and modulates like any parameter. The parameter does
    not clamp by itself; setPosition clamps on demand. Class message 0 follows every move, 1 a
    finished drag of its handle.
*/
class Marker : public CopyableObject<Marker>,
               public ClassMessageBroadcaster,
               public SimpleParameter,
               public virtual XmlAble
{
    ORBO_XMLABLE (Marker)

public:
    explicit Marker (const juce::String& markerName = {});
    Marker (Part* ownerPart, const juce::String& markerName);
    ~Marker() override;

    /** Moves the marker (snapped first when the snap flag is set, then clamped to its limits when
        asked); returns whether the position changed. Non-finite positions are ignored. */
    bool setPosition (bool clamp, double position);

    double getPosition() const noexcept { return getValue(); }

    /** The position in the owner's units; the plain position without an owner. */
    double getAbsolutePosition() const;

    void setOwnerPart (Part* part) { owner = part; }
    Part* getOwnerPart() const { return owner.get(); }

    void setLoop (Loop* newLoop);
    Loop* getLoop() const;

    /** Takes the other's position, clamped; names and flags stay. */
    void copyFrom (const Marker& other) override;
    using ModulationInfo::copyFrom;
    using XmlAble::copyFrom;

    void setVisible (bool shouldBeVisible) noexcept { visible = shouldBeVisible; }
    bool isVisible() const noexcept { return visible; }

    /** The next setPosition snaps through the owner while this is set. */
    void setSnap (bool shouldSnap) noexcept { snap = shouldSnap; }
    bool getSnap() const noexcept { return snap; }

private:
    bool visible = true;
    bool snap = false;
    juce::WeakReference<Part> owner;
    juce::WeakReference<Loop> loop;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Marker)
    JUCE_DECLARE_NON_COPYABLE (Marker)
};
