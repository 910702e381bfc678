#pragma once

#include "LoopListener.h"
#include "Part.h"

#include "Orbolib/core/ClassMessageBroadcaster.h"

class Marker;
class Region;

/**
    A span as long as its owning part that collects markers and regions on it. Markers and regions
    belong to whoever made them; those the loop makes itself (addMarkerAt, readXml) it deletes with
    itself. A loop without an owner, or whose owner is gone, has length 0.
*/
class Loop : public Part,
             public virtual juce::ChangeBroadcaster,
             public ClassMessageBroadcaster,
             public ClassMessageListener,
             public juce::AsyncUpdater
{
public:
    explicit Loop (Part* ownerPart = nullptr);
    ~Loop() override;

    /** The owner's length; 0 without one. */
    double getLength() const override;

    /** Appends the "marker" and "region" children of the element; other children are skipped. */
    virtual void readXml (const juce::XmlElement& element);

    virtual juce::String getTypeName() const { return "loop"; }

    void handleClassMessage (ClassMessageBroadcaster*, int) override {}
    void handleAsyncUpdate() override {}

    /** A new marker of the loop's own at the position (clamped); it is not linked, nothing is sent. */
    Marker* addMarkerAt (double position);

    /** Links and appends the marker unless it is there; a change message follows. */
    void addMarker (Marker* marker);

    /** Takes the marker out, deleting it or unlinking it; nothing happens when it is not there. */
    void removeMarker (Marker* marker, bool deleteMarker);

    /** Links, listens to and appends the region unless it is there; a change message follows. */
    void addRegion (Region* region);

    /** Takes out every occurrence, deleting the region or unlinking it; always a change message. */
    void removeRegion (Region* region, bool deleteRegion);

    void addLoopListener (LoopListener* listener);
    void removeLoopListener (LoopListener* listener);
    const juce::Array<LoopListener*>& getLoopListeners() const noexcept { return listeners; }

    void notifyRangeSelected (LoopGUI* view, double start, double end);
    void notifyPositionDoubleClicked (LoopGUI* view, double position);

    const juce::Array<Marker*>& getMarkers() const noexcept { return markers; }
    const juce::Array<Region*>& getRegions() const noexcept { return regions; }

    Part* getOwner() const { return owner.get(); }

    /** Kept for the loop's views. */
    juce::XmlElement& getGuiState() noexcept { return guiState; }

private:
    juce::XmlElement guiState{"guistate"};
    juce::WeakReference<Part> owner;
    juce::Array<Region*> regions;
    juce::Array<Marker*> markers;
    juce::Array<LoopListener*> listeners;
    juce::Array<Marker*> ownMarkers;
    juce::Array<Region*> ownRegions;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Loop)
    JUCE_DECLARE_NON_COPYABLE (Loop)
};
