#pragma once

#include "EndMarker.h"
#include "StartMarker.h"

#include <juce_events/juce_events.h>

class Loop;

/**
    A named span on a part between a start and an end marker that limit each other. Its class
    listeners get 0 when the range changed and 1 when a handle drag finished; positions are
    normalised to the owning part, starts and lengths pass through single precision.
*/
class Region : public ClassMessageListener,
               public ClassMessageBroadcaster,
               public juce::ChangeListener,
               public juce::ChangeBroadcaster,
               public CopyableObject<Region>
{
public:
    Region();
    explicit Region (Part* ownerPart);
    ~Region() override;

    void handleClassMessage (ClassMessageBroadcaster* source, int code) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** The length in the owner's units, cut to 0 .. the owner's length; 0 without an owner. */
    virtual int getLengthInPartUnits() const;

    /** Takes the other's name and range, unclamped. */
    void copyFrom (const Region& other) override;

    /** Called after either marker moved. */
    virtual void rangeChanged() {}

    virtual juce::String getTypeName() const { return "region"; }

    StartMarker& getStartMarker() noexcept { return start; }
    EndMarker& getEndMarker() noexcept { return end; }
    const StartMarker& getStartMarker() const noexcept { return start; }
    const EndMarker& getEndMarker() const noexcept { return end; }

    float getStart() const noexcept { return (float) start.getPosition(); }
    float getLength() const noexcept { return (float) (end.getPosition() - start.getPosition()); }

    /** Moves the start marker only. */
    void setStart (bool clamp, float newStart);

    /** Moves the end marker to the start plus the length, raised to the minimum length. */
    void setLength (bool clamp, float newLength);

    /** Moves both markers; the listeners get one class message when either moved. */
    void setRange (bool clamp, float newStart, float newLength);

    /** Moves the region keeping its length, within the markers' limits. */
    void moveTo (float newStart);

    /** Detaching sends class message 0; attaching swallows the region's next class message. */
    void setOwnerPart (Part* part);
    Part* getOwnerPart() const { return owner.get(); }

    /** The loop whose listeners hear of the markers' finished drags. */
    void setMarkersLoop (Loop* loopOfMarkers);

    void setLoop (Loop* newLoop);
    Loop* getLoop() const;

    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName) { name = newName; }

    bool isEnabled() const noexcept { return enabled; }
    float getHighlight() const noexcept { return highlight; }
    double getMinimumLength() const noexcept { return minimumLength; }

    /** A new element named tagName ("region" when empty) with "start" and "length". */
    std::unique_ptr<juce::XmlElement> createXml (const juce::String& tagName) const;

    /** Reads "start" and "length" unclamped (non-finite values are ignored); one class message when
        either marker moved. */
    void readXml (const juce::XmlElement& element);

private:
    void initialise();
    float raisedToMinimumLength (float length) const;

    // While above 0, the markers' moves are gathered into one forward at the end of the edit.
    struct ForwardHold;
    int holdingForwards = 0;
    bool forwardHeld = false;
    void forwardRangeChange();

    float highlight = 0.0f;
    bool enabled = true;
    juce::String name;
    double minimumLength = 0.0;
    juce::WeakReference<Loop> loop;
    juce::WeakReference<Part> owner;
    StartMarker start{&end};
    EndMarker end{&start};

    JUCE_DECLARE_WEAK_REFERENCEABLE (Region)
    JUCE_DECLARE_NON_COPYABLE (Region)
};
