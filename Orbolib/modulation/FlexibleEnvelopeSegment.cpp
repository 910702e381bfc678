/*
 * Adds "time" and "vol" scales, macro flags and the three marks to an automation node. Changes of
 * the scales or the curve are passed on as a change message of the envelope. Setting a mark goes
 * through setMark, which takes it away from the envelope's other segments, also while reading XML.
 * The envelope is held weakly, and the methods that need it do without it once it is gone.
 */
#include "FlexibleEnvelopeSegment.h"
#include "FlexibleEnvelope.h"

#include <climits>

FlexibleEnvelopeSegment::FlexibleEnvelopeSegment (FlexibleEnvelope* ownerEnvelope, const juce::String& segmentName)
    : AutomationNode (ownerEnvelope, segmentName)
    , envelope (ownerEnvelope)
{
    time.setIconName ("clock");
    vol.setIconName ("volume");

    for (auto* p : {static_cast<Parameter*> (&time), static_cast<Parameter*> (&vol)})
    {
        p->addChangeListener (this);
        // Both parameters are scales, multiplied into a duration or a level, so their connections
        // act as factors too.
        p->setAdditive (false);
        p->setPolyphonic (true);

        if (ownerEnvelope != nullptr)
        {
            p->setFrom (*ownerEnvelope);
            p->excludeSource (ownerEnvelope);
        }
    }

    curve.addChangeListener (this);
}

FlexibleEnvelopeSegment::~FlexibleEnvelopeSegment()
{
    time.removeChangeListener (this);
    vol.removeChangeListener (this);
    curve.removeChangeListener (this);
}

FlexibleEnvelope* FlexibleEnvelopeSegment::getEnvelope() const
{
    return envelope.get();
}

// Returns a reference, so setMark can both test and change the flag, on this segment and on
// others.
bool& FlexibleEnvelopeSegment::flagOf (Mark mark)
{
    switch (mark)
    {
        case Mark::sustainStart:
            return sustainStart;
        case Mark::sustainEnd:
            return sustainEnd;
        case Mark::release:
        default:
            return release;
    }
}

// Keeps each mark on at most one segment of the envelope. Moving a mark from segment 2 to segment
// 4 clears 2 first and then sets 4, and both send a change message. Clearing a mark leaves the
// other segments alone, and setting the state it already has sends nothing.
void FlexibleEnvelopeSegment::setMark (Mark mark, bool shouldBe)
{
    if (flagOf (mark) == shouldBe)
        return;

    if (shouldBe)
        if (auto* env = envelope.get())
            for (int i = env->size(); --i >= 0;)
                if (auto* other = env->getSegment (i);
                    other != nullptr && other != this && other->flagOf (mark))
                {
                    other->flagOf (mark) = false;
                    other->sendChangeMessage();
                }

    flagOf (mark) = shouldBe;
    sendChangeMessage();
}

void FlexibleEnvelopeSegment::setSustainStart (bool shouldBe)
{
    setMark (Mark::sustainStart, shouldBe);
}

void FlexibleEnvelopeSegment::setSustainEnd (bool shouldBe)
{
    setMark (Mark::sustainEnd, shouldBe);
}

void FlexibleEnvelopeSegment::setRelease (bool shouldBe)
{
    setMark (Mark::release, shouldBe);
}

void FlexibleEnvelopeSegment::setTimeInMacro (bool shouldBe)
{
    timeInMacro = shouldBe;
    sendChangeMessage();
    notifyEnvelope();
}

void FlexibleEnvelopeSegment::setVolumeInMacro (bool shouldBe)
{
    volumeInMacro = shouldBe;
    sendChangeMessage();
    notifyEnvelope();
}

// Gives the length before the "time" scale, which the renderer applies in its snapshot. A span of
// 0.25 in a loop of 8 seconds lasts 2 seconds, or 96000 samples at 48000 Hz. Without an envelope
// the previous values stay.
void FlexibleEnvelopeSegment::computeDuration()
{
    auto* env = envelope.get();
    if (env == nullptr)
        return;

    const double span = getNextPosition() - getPosition();
    durationSeconds = (float)(span * env->getLengthInSeconds());

    // In double and limited: an unprepared envelope (rate 0) or a long loop must give a usable count.
    const double samples = (double)durationSeconds * env->getTempo().getSampleRate();
    // The lower limit of 1 also covers a span that is zero or negative.
    durationSamples = std::isfinite (samples) ? (int)juce::jlimit (1.0, (double)INT_MAX, samples) : 1;
}

// The last segment has no successor and returns its own scaled level, so it runs flat, matching
// the target the renderer gives its final segment.
float FlexibleEnvelopeSegment::getNextScaledLevel() const
{
    if (auto* next = dynamic_cast<FlexibleEnvelopeSegment*> (getNextNode()))
        return next->getLevel() * (float)next->vol.getValue();

    return getLevel() * (float)vol.getValue();
}

// The last segment counts as 0 here, whereas computeDuration takes the next position without
// asking for a next node.
float FlexibleEnvelopeSegment::getSpan() const
{
    if (getNextNode() == nullptr)
        return 0.0f;

    return (float)(getNextPosition() - getPosition());
}

void FlexibleEnvelopeSegment::notifyEnvelope()
{
    if (auto* env = envelope.get())
        env->sendChangeMessage();
}

void FlexibleEnvelopeSegment::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Other sources belong to the base class and must still reach it.
    if (source == &time || source == &vol || source == &curve)
        notifyEnvelope();
    else
        AutomationNode::changeListenerCallback (source);
}

void FlexibleEnvelopeSegment::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    AutomationNode::writeXml (element, xmlFlags);
    element->setAttribute ("name", getName());
    time.addToParentXml (*element, xmlFlags);
    vol.addToParentXml (*element, xmlFlags);
    element->setAttribute ("timeinmacro", timeInMacro ? 1 : 0);
    element->setAttribute ("volumeinmacro", volumeInMacro ? 1 : 0);
    element->setAttribute ("release", release ? 1 : 0);
    element->setAttribute ("sustainStart", sustainStart ? 1 : 0);
    element->setAttribute ("sustainEnd", sustainEnd ? 1 : 0);
}

void FlexibleEnvelopeSegment::readXml (const juce::XmlElement* element, int xmlFlags,
                                       juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    AutomationNode::readXml (element, xmlFlags, undoManager);
    // A missing name keeps the present one, while missing flags are read as false and so reset the
    // segment.
    setName (element->getStringAttribute ("name", getName()), true);
    time.restoreFromParentXml (*element, xmlFlags, undoManager);
    vol.restoreFromParentXml (*element, xmlFlags, undoManager);
    // The macro flags are assigned directly, without the messages their setters send.
    timeInMacro = element->getBoolAttribute ("timeinmacro", false);
    volumeInMacro = element->getBoolAttribute ("volumeinmacro", false);
    // The setters keep marks unique while segments are read one after another: if several carry
    // the same mark, the last one read keeps it.
    setRelease (element->getBoolAttribute ("release", false));
    setSustainEnd (element->getBoolAttribute ("sustainEnd", false));
    setSustainStart (element->getBoolAttribute ("sustainStart", false));
}
