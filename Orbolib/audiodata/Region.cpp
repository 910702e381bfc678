/*
 * Keeps a normalised span as two markers and turns their messages into the region's own. A marker
 * move arrives in handleClassMessage and leaves as a change message, class message 0 and the
 * rangeChanged hook; edits that touch both markers hold this back until they are done. The part
 * and the loop are weak references, so either may go first.
 */
#include "Region.h"
#include "Loop.h"
#include "SinglePrecisionAttribute.h"

#include <cmath>
#include <limits>
#include <utility>

// Holds may nest: only the outermost one clears the flag on entry and forwards on exit, and it
// forwards nothing when no marker reported a move.
struct Region::ForwardHold
{
    explicit ForwardHold (Region& r)
        : region (r)
    {
        if (region.holdingForwards++ == 0)
            region.forwardHeld = false;
    }

    ~ForwardHold()
    {
        // The flag and the count are reset before forwarding, so a listener may start another edit
        // from inside the callback.
        if (--region.holdingForwards == 0 && std::exchange (region.forwardHeld, false))
            region.forwardRangeChange();
    }

    Region& region;
};

Region::Region()
{
    initialise();
}

Region::Region (Part* ownerPart)
{
    initialise();
    setOwnerPart (ownerPart);
}

void Region::initialise()
{
    start.setPosition (true, 0.0);
    start.addClassListener (this);
    start.setName ("Start");
    end.setPosition (true, 1.0);
    end.addClassListener (this);
    end.setName ("End");
}

Region::~Region()
{
    if (auto* l = loop.get())
        l->removeRegion (this, false);
}

void Region::handleClassMessage (ClassMessageBroadcaster* source, int code)
{
    // Non-zero codes are passed on at once as 1, even during a hold; only range changes are
    // gathered.
    if (code != 0)
    {
        sendClassMessage (1);
        return;
    }

    if (source != &start && source != &end)
        return;

    if (holdingForwards > 0)
        forwardHeld = true;
    else
        forwardRangeChange();
}

void Region::forwardRangeChange()
{
    // JUCE delivers change messages later from the message loop, so change listeners may see
    // several moves as one.
    sendChangeMessage();
    sendClassMessage (0);
    rangeChanged();
}

int Region::getLengthInPartUnits() const
{
    auto* part = owner.get();

    if (part == nullptr)
        return 0;

    // Restored ranges may reach past the part or be negative; an int holds only what is clamped.
    const auto partLength = juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), part->getLength());
    // A length of 0.25 on a part of 1000 gives 250, and 1.5 is cut to 1000. The negated test below
    // also sends NaN to 0.
    const auto units = partLength * (double) getLength();

    if (! (units > 0.0))
        return 0;

    return (int) juce::jmin (units, partLength);
}

// The minimum is in part units and is normalised here: 100 on a part of 1000 gives 0.1. Without an
// owner, or with a zero or non-finite part length, the length passes unchanged.
float Region::raisedToMinimumLength (float length) const
{
    if (auto* part = owner.get())
        if (const auto partLength = part->getLength(); partLength != 0.0 && std::isfinite (partLength))
            return juce::jmax (length, (float) (minimumLength / partLength));

    return length;
}

void Region::setStart (bool clamp, float newStart)
{
    start.setPosition (clamp, newStart);
}

void Region::setLength (bool clamp, float newLength)
{
    end.setPosition (clamp, start.getPosition() + raisedToMinimumLength (newLength));
}

void Region::setRange (bool clamp, float newStart, float newLength)
{
    const ForwardHold hold (*this);
    start.setPosition (clamp, newStart);
    // Measured from where the start marker really landed, which may differ from newStart when
    // clamping.
    end.setPosition (clamp, start.getPosition() + raisedToMinimumLength (newLength));
}

void Region::moveTo (float newStart)
{
    const auto length = getLength();
    const auto lo = start.getMinimum();
    const auto hi = end.getMaximum();
    // With a length of 0.3 and a maximum of 1.0, a request for 0.9 becomes 0.7, leaving room for
    // the whole length.
    const auto s = newStart < lo ? lo : juce::jmin ((double) newStart, hi - length);
    setRange (true, (float) s, length);
}

void Region::setOwnerPart (Part* part)
{
    if (part == nullptr)
    {
        owner = nullptr;
        start.setOwnerPart (nullptr);
        end.setOwnerPart (nullptr);
        sendClassMessage (0);
        return;
    }

    suspendClassMessages (1);
    owner = part;
    start.setOwnerPart (part);
    end.setOwnerPart (part);
}

void Region::setMarkersLoop (Loop* loopOfMarkers)
{
    start.setLoop (loopOfMarkers);
    end.setLoop (loopOfMarkers);
}

void Region::setLoop (Loop* newLoop)
{
    loop = newLoop;
}

Loop* Region::getLoop() const
{
    return loop.get();
}

void Region::copyFrom (const Region& other)
{
    // Set before the range, so that anything called by the move already sees the new name. Owner,
    // loop, enablement and minimum length stay this region's own.
    name = other.name;
    setRange (false, other.getStart(), other.getLength());
}

std::unique_ptr<juce::XmlElement> Region::createXml (const juce::String& tagName) const
{
    auto element = std::make_unique<juce::XmlElement> (tagName.isEmpty() ? juce::String ("region") : tagName);
    element->setAttribute ("start", (double) getStart());
    element->setAttribute ("length", (double) getLength());
    return element;
}

void Region::readXml (const juce::XmlElement& element)
{
    const ForwardHold hold (*this);
    start.setPosition (false, readSinglePrecisionAttribute (element, "start", 0.0f));
    const auto length = raisedToMinimumLength (readSinglePrecisionAttribute (element, "length", 1.0f));
    end.setPosition (false, start.getPosition() + length);
}
