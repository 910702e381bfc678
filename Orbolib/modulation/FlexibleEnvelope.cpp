/*
 * Holds the envelope's segments as nodes of an automation loop and mirrors them into a fixed-size
 * table guarded by segmentLock. Every structural change, as well as a new sample rate or loaded
 * XML, runs through loopChanged(), which updates durations, rebuilds the table and then lets the
 * mono renderer take a snapshot. Voices get renderers of their own from createRenderer(), while
 * mono connections share the one built in. The rest serves editing: the segment menu, the
 * alignment of the sustain edges and the components that show the envelope.
 */
#include "FlexibleEnvelope.h"
#include "EnvelopeSegmentModulationsGUIHorz.h"
#include "FlexibleEnvelopeGUIZ.h"
#include "SegmentModulationsGUI.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/OrboHistory.h"

FlexibleEnvelope::FlexibleEnvelope (juce::ChangeBroadcaster* listOwner)
    : ownerList (listOwner)
    , monoRenderer (std::make_unique<FlexibleEnvelopePolyClient> (*this, false))
{
    setName ("EG");
    setPolyphonicFlag (true);
    voiceCapable = true;

    presets.setSource (this);
    presets.addListener (this);

    maxNodes = maxSegments;
    followTime = true;
    // One second expressed in beats, for example 2 beats at 120 beats per minute.
    length = getTempo().beatsFromSeconds (1.0);
    addLoopListener (this);

    // An envelope starts with one segment at position 0. It is marked fixed, so the menu's remove
    // command skips it.
    auto* first = new FlexibleEnvelopeSegment (this, {});
    first->setMinimum (0.0);
    first->setMaximum (0.0);
    first->setPosition (false, 0.0);
    first->setValue (1.0f);
    first->setFixed (true);
    first->moveToList (this, -1, nullptr);

    // This dereferences monoRenderer, which is why the renderer is created in the initialiser list
    // and not in this body.
    loopChanged();
}

FlexibleEnvelope::~FlexibleEnvelope()
{
    removeLoopListener (this);
    // The renderer refers to this envelope, so it goes while the envelope is still whole.
    monoRenderer.reset();

    // The loop deletes the segments after this body: nothing may reach them through the table.
    const juce::ScopedLock sl (segmentLock);
    // After this body, virtual calls made by the base classes no longer reach removeItem() here,
    // so the table has to be emptied by hand.
    table.numSegments = 0;
    table.segment.fill (nullptr);
}

FlexibleEnvelopeSegment* FlexibleEnvelope::getSegment (int index) const
{
    return dynamic_cast<FlexibleEnvelopeSegment*> (getItem (index));
}

AutomationNode* FlexibleEnvelope::createNode (const juce::XmlElement*)
{
    // The number follows the current count: with three segments the next is "segment4". After a
    // removal a name can therefore occur twice, so it does not identify a segment.
    return new FlexibleEnvelopeSegment (this, "segment" + juce::String (size() + 1));
}

// Copies what a renderer needs from the segments into the table. The durations are taken as they
// stand, so loopChanged() must have updated them first. Its lock is taken again here, which works
// because juce::CriticalSection is re-entrant.
void FlexibleEnvelope::rebuildTable()
{
    const juce::ScopedLock sl (segmentLock);

    const int n = juce::jmin (size(), maxSegments);
    table.numSegments = n;
    table.sampleRate = getTempo().getSampleRate();
    table.controlInterval = controlInterval;
    // An index of -1 means that no segment carries the marker. If several do, the last one wins.
    table.sustainStart = table.sustainEnd = table.release = -1;

    for (int i = 0; i < maxSegments; ++i)
    {
        auto* s = i < n ? getSegment (i) : nullptr;
        // Slots past the last segment become null, but their level, mode and duration keep old
        // values, so a reader has to go by numSegments or the pointer.
        table.segment[(size_t)i] = s;

        if (s != nullptr)
        {
            table.level[(size_t)i] = s->getLevel();
            table.mode[(size_t)i] = s->getMode();
            table.durationSamples[(size_t)i] = s->durationSamples;

            if (s->isSustainStart())
                table.sustainStart = i;
            if (s->isSustainEnd())
                table.sustainEnd = i;
            if (s->isRelease())
                table.release = i;
        }
    }
}

void FlexibleEnvelope::loopChanged()
{
    const juce::ScopedLock sl (segmentLock);

    for (int i = 0; i < size(); ++i)
    {
        auto* s = getSegment (i);
        if (s == nullptr)
            continue;

        // The last segment has no successor to end it, so it gets the open-end length. Both
        // branches set the time minimum, because a segment changes roles when another is appended
        // after it or removed: the former last one needs its 0 back.
        if (i == size() - 1)
        {
            s->durationSamples = FlexibleEnvelopeSegment::openEndSamples;
            s->time.setMinimum (1.0);
        }
        else
        {
            s->computeDuration();
            s->time.setMinimum (0.0);
        }
    }

    rebuildTable();
    // Comes after the rebuild and still under the lock, so the snapshot sees the finished table.
    monoRenderer->snapshotAfterLoopChange();
}

void FlexibleEnvelope::insertItem (ListItem* item, int index)
{
    AutomationLoop::insertItem (item, index);

    // At once, not on the later notification: the table must never name a segment that has left.
    loopChanged();
}

void FlexibleEnvelope::removeItem (ListItem* item)
{
    AutomationLoop::removeItem (item);
    // The base class has to take the item out first, so that the segment now at the end becomes
    // the open one.
    loopChanged();
}

void FlexibleEnvelope::prepare (int blockSize, double sampleRate)
{
    {
        const juce::ScopedLock sl (segmentLock);
        // About one millisecond in whole samples: 44100 Hz gives 44 and 48000 Hz gives 48. The
        // lower bound of 1 keeps the interval from becoming 0 at rates under 1000 Hz.
        controlInterval = juce::jmax (1, (int)(0.001 * sampleRate));
        getTempo().setSampleRate (sampleRate);
    }

    ModulationSource::prepare (blockSize, sampleRate);
    // The durations and the table still rest on the old rate and control interval until this runs.
    loopChanged();
}

ModulationSourceRenderer* FlexibleEnvelope::createRenderer()
{
    return new FlexibleEnvelopePolyClient (*this, true);
}

ModulationConnection* FlexibleEnvelope::createConnection (ModulationTarget* target, int targetIndex)
{
    auto* c = new ModulationConnection (this, target, targetIndex);
    // An envelope's output moves during a note, so the connection must not be treated as constant
    // for the voice.
    c->setVoiceConstant (false);
    return c;
}

// These are the connections that modulate the segments' own time and volume, not those the
// envelope feeds.
juce::Array<ModulationConnection*> FlexibleEnvelope::getInnerConnections()
{
    juce::Array<ModulationConnection*> result;
    for (int i = 0; i < size(); ++i)
        if (auto* s = getSegment (i))
        {
            result.addArray (s->time.getConnections());
            result.addArray (s->vol.getConnections());
        }

    return result;
}

// The segments' parameters hold their own context, so a change has to be passed on to each of
// them.
void FlexibleEnvelope::contextChanged (ModulationInfo&)
{
    for (int i = size(); --i >= 0;)
        if (auto* s = getSegment (i))
        {
            s->time.setFrom (*this);
            s->vol.setFrom (*this);
        }
}

void FlexibleEnvelope::trashed()
{
    ModulationSource::trashed();
    closeQuickEditorWindows();
}

juce::Component* FlexibleEnvelope::createRowComponent (int row, juce::Component* old)
{
    // The old row is bound to the segment it was built for, so it is replaced and not reused.
    // Callers give up ownership of it, even when null is returned.
    delete old;
    auto* segment = getSegment (row);
    return segment != nullptr ? new SegmentModulationsGUI (*segment) : nullptr;
}

juce::Component* FlexibleEnvelope::createEditor()
{
    return new FlexibleEnvelopeGUIZ (*this);
}

juce::Component* FlexibleEnvelope::createGUI()
{
    return new EnvelopeSegmentModulationsGUIHorz (*this);
}

// While alignment is on, moving one sustain edge copies its value to the other: a start dragged to
// 0.6 sets the end to 0.6. Nothing happens if an edge is missing or one segment is both.
void FlexibleEnvelope::nodeMoved (AutomationNode* node)
{
    if (!alignSustainEdges || node == nullptr)
        return;

    FlexibleEnvelopeSegment* start = nullptr;
    FlexibleEnvelopeSegment* end = nullptr;

    for (int i = 0; i < size(); ++i)
        if (auto* s = getSegment (i))
        {
            if (start == nullptr && s->isSustainStart())
                start = s;
            if (end == nullptr && s->isSustainEnd())
                end = s;
        }

    if (start == nullptr || end == nullptr || start == end)
        return;

    if (node == start)
        end->setValue ((float)start->getValue());
    else if (node == end)
        start->setValue ((float)end->getValue());
}

juce::PopupMenu FlexibleEnvelope::buildSegmentMenu (FlexibleEnvelopeSegment& segment)
{
    juce::PopupMenu menu;
    menu.addItem (setSustainStartId, "set sustain start", true, segment.isSustainStart());
    menu.addItem (setSustainEndId, "set sustain end", true, segment.isSustainEnd());
    menu.addItem (alignSustainEdgesId, "align sustain edges", true, alignSustainEdges);
    menu.addItem (setReleaseId, "set release", true, segment.isRelease());
    menu.addSeparator();
    menu.addItem (removeSelectedId, "remove selected");
    return menu;
}

void FlexibleEnvelope::handleSegmentMenuResult (FlexibleEnvelopeSegment& segment, int result,
                                                OrboHistory* history)
{
    switch (result)
    {
        case setSustainStartId:
            // The three markers toggle, so choosing a ticked entry clears it.
            segment.setSustainStart (!segment.isSustainStart());
            break;
        case setSustainEndId:
            segment.setSustainEnd (!segment.isSustainEnd());
            break;
        case alignSustainEdgesId:
            alignSustainEdges = !alignSustainEdges;
            break;
        case setReleaseId:
            segment.setRelease (!segment.isRelease());
            break;
        case removeSelectedId:
            // Without a history there is no undoable way to remove the nodes, so nothing is
            // removed.
            if (history != nullptr)
            {
                history->beginNewTransaction ("remove values");
                // Works on a copy of the selection, since trashing nodes may change the selection
                // itself. One transaction covers them all, so a single undo brings them back.
                auto selected = getNodeSelection().getItemArray();
                for (int i = selected.size(); --i >= 0;)
                    if (auto* node = selected.getUnchecked (i);
                        node != nullptr && !node->isFixed() && indexOf (node) >= 0)
                        node->removeToTrash (history);
            }
            break;
        default:
            break;
    }

    sendChangeMessage();
}

void FlexibleEnvelope::nodeClicked (AutomationNode* node, const juce::MouseEvent& event)
{
    auto* segment = dynamic_cast<FlexibleEnvelopeSegment*> (node);
    // Only a popup click on a segment of this envelope opens the menu; other clicks are left
    // alone.
    if (segment == nullptr || indexOf (segment) < 0 || !event.mods.isPopupMenu())
        return;

    auto menu = buildSegmentMenu (*segment);
    handleSegmentMenuResult (*segment, runSegmentMenu (menu), findHistory (event.eventComponent));
}

void FlexibleEnvelope::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    AutomationLoop::changeListenerCallback (source);
}

void FlexibleEnvelope::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    ModulationSource::writeXml (element, xmlFlags);
    AutomationLoop::writeXml (element, xmlFlags);
}

void FlexibleEnvelope::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    ModulationSource::readXml (element, xmlFlags, undoManager);
    AutomationLoop::readXml (element, xmlFlags, undoManager);
    // The segments must be loaded and in the table before the markers below are looked up by
    // index.
    loopChanged();

    // Reads a marker stored as a segment index on the envelope element: "release" at 2 marks the
    // third segment. A missing attribute gives -1 and, like an index past the end, changes
    // nothing, so markers already set on the segments stay.
    const auto legacy = [this, element] (const char* attribute, void (FlexibleEnvelopeSegment::*setter) (bool))
    {
        const int i = element->getIntAttribute (attribute, -1);
        if (auto* s = (i >= 0 && i < size()) ? getSegment (i) : nullptr)
            (s->*setter) (true);
    };

    // The spelling of this attribute is the key that is looked up in stored state; altering it
    // would lose the marker.
    legacy ("sustianstart", &FlexibleEnvelopeSegment::setSustainStart);
    legacy ("sustainend", &FlexibleEnvelopeSegment::setSustainEnd);
    legacy ("release", &FlexibleEnvelopeSegment::setRelease);
}
