/*
 * Keeps the lists of markers and regions that lie on a part, and passes gestures made on its views
 * to listeners. What the loop shows (markers, regions) and what it must delete (ownMarkers,
 * ownRegions) are separate lists, so an object can leave the first and still be the loop's to
 * free. Links to a loop are weak references, which the destructor cuts before it deletes anything.
 */
#include "Loop.h"
#include "Marker.h"
#include "Region.h"
#include "SinglePrecisionAttribute.h"

Loop::Loop (Part* ownerPart)
    : owner (ownerPart)
{
}

Loop::~Loop()
{
    // From here on the loop reads as gone, so what it deletes below does not call back into it.
    masterReference.clear();

    // A region outliving the loop must not call it with its next class message.
    for (int i = regions.size(); --i >= 0;)
    {
        auto* region = regions.getUnchecked (i);
        region->removeClassListener (this);
        region->setOwnerPart (nullptr);
    }

    regions.clear();
    markers.clear();

    for (int i = ownRegions.size(); --i >= 0;)
        delete ownRegions.getUnchecked (i);

    for (int i = ownMarkers.size(); --i >= 0;)
        delete ownMarkers.getUnchecked (i);
}

double Loop::getLength() const
{
    // Asked anew each time, so a changed owner length shows at once. The 0 below also makes
    // Marker::setPosition skip snapping.
    if (auto* part = owner.get())
        return part->getLength();

    return 0.0;
}

void Loop::readXml (const juce::XmlElement& element)
{
    // Appends without clearing, so reading the same element twice doubles the entries. Regions
    // announce themselves through addRegion; markers come in silently.
    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagName ("marker"))
        {
            addMarkerAt (readSinglePrecisionAttribute (*child, "position", 0.0f));
        }
        else if (child->hasTagName ("region"))
        {
            auto* region = new Region (this);
            ownRegions.add (region);
            region->setStart (true, readSinglePrecisionAttribute (*child, "start", 0.0f));
            region->setLength (true, readSinglePrecisionAttribute (*child, "length", 0.0f));
            addRegion (region);
        }
    }
}

Marker* Loop::addMarkerAt (double position)
{
    // The marker gets the loop as its part but no setLoop, so its destructor does not call back
    // into removeMarker.
    auto* marker = new Marker (this, {});
    ownMarkers.add (marker);
    marker->setPosition (true, position);
    markers.add (marker);
    return marker;
}

void Loop::addMarker (Marker* marker)
{
    if (marker == nullptr || markers.contains (marker))
        return;

    marker->setLoop (this);
    markers.add (marker);
    sendChangeMessage();
}

void Loop::removeMarker (Marker* marker, bool deleteMarker)
{
    const auto index = markers.indexOf (marker);

    if (index < 0)
        return;

    // Out of the list before the delete: a linked marker's destructor calls removeMarker again,
    // finds no index and returns without a second change message.
    markers.remove (index);

    if (deleteMarker)
    {
        ownMarkers.removeAllInstancesOf (marker);
        delete marker;
    }
    else
    {
        // Only the link goes. A marker made by addMarkerAt stays in ownMarkers and is still
        // deleted with the loop.
        marker->setLoop (nullptr);
        marker->removeClassListener (this);
    }

    sendChangeMessage();
}

void Loop::addRegion (Region* region)
{
    if (region == nullptr || regions.contains (region))
        return;

    region->setLoop (this);
    region->setMarkersLoop (this);
    region->addClassListener (this);
    regions.add (region);
    sendChangeMessage();
}

void Loop::removeRegion (Region* region, bool deleteRegion)
{
    regions.removeAllInstancesOf (region);

    if (region != nullptr)
    {
        if (deleteRegion)
        {
            ownRegions.removeAllInstancesOf (region);
            delete region;
        }
        else
        {
            region->setLoop (nullptr);
            region->removeClassListener (this);
        }
    }

    sendChangeMessage();
}

void Loop::addLoopListener (LoopListener* listener)
{
    listeners.add (listener);
}

void Loop::removeLoopListener (LoopListener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void Loop::notifyRangeSelected (LoopGUI* view, double start, double end)
{
    // Runs from the last listener to the first, so one that takes out its single entry while being
    // told shifts only entries already told.
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->rangeSelected (view, start, end);
}

void Loop::notifyPositionDoubleClicked (LoopGUI* view, double position)
{
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->positionDoubleClicked (view, position);
}
