/*
 * Builds, connects and renders the modulation sources of one instrument, along with the list of
 * connections between them and their targets. The constructor creates the parts,
 * registerSourceLists() completes the shared context, and prepare() must reach the parts before
 * processBlock() renders slices. The LFO list shares the connection list's processing lock, so
 * replacing that list also means handing over its lock. Saving and loading pass through the source
 * lists, with connection targets resolved at the end.
 */
#include "ClassicModulationSources.h"

#include "Orbolib/frame/OrboFrame.h"

// The order matters: the connection list gets the frame's lock before the LFOs ask for its lock,
// and both the list and the host sources must exist before the context is given them. Without a
// frame the connection list keeps its own lock.
ClassicModulationSources::ClassicModulationSources (OrboFrame* f)
    : frame (f)
{
    setName ("modulation");
    connections = std::make_unique<ModulationList>();

    // Audio reads the connections under the frame's callback lock; their edits take the same.
    if (f != nullptr)
        connections->setProcessingLock (&f->getCallbackLock());

    hostSources = std::make_unique<HostModulationSources> (f, 64);
    hub = std::make_unique<MidiRemoteHub>();
    lfos = std::make_unique<LFOList>();
    lfos->setProcessingLock (&connections->getProcessingLock());
    envelopes = std::make_unique<EnvelopeList>();
    followers = std::make_unique<EnvelopeFollowerModulationSourceList>();
    context = std::make_unique<ModulationInfo>();

    context->setModulationList (connections.get());
    context->addSourceList (hostSources.get());
}

ClassicModulationSources::~ClassicModulationSources()
{
    // Weak references to this object read null from here on, so nothing reaches it through them
    // while its parts are being deleted.
    masterReference.clear();
    frame = nullptr;

    // Every connection goes before any source.
    connections.reset();
    context.reset();
    hostSources.reset();
    followers.reset();
    lfos.reset();
    envelopes.reset();
    hub.reset();
}

OrboFrame* ClassicModulationSources::getFrame() const
{
    return frame.get();
}

// Only the host sources are in the context before this call.
void ClassicModulationSources::registerSourceLists()
{
    context->addSourceList (hub.get());
    context->addSourceList (lfos.get());
    context->addSourceList (envelopes.get());
    context->addSourceList (followers.get());

    context->addFactory (lfos.get());
    context->addFactory (envelopes.get());
    context->addFactory (hub.get());
    context->addFactory (followers.get());

    // Must come last: the envelope list copies the context as it stands, so lists or factories
    // added later would be absent from its copy.
    envelopes->copyFrom (*context);
}

void ClassicModulationSources::prepare (int blockSize, double sampleRate)
{
    hostSources->prepare (blockSize, sampleRate);
    connections->prepare (blockSize, sampleRate);
    envelopes->prepare (blockSize, sampleRate);
    lfos->prepare (blockSize, sampleRate);
    followers->prepare (blockSize, sampleRate);
    hub->getMidiSourceSet().prepare (blockSize, sampleRate);
}

void ClassicModulationSources::releaseResources()
{
    hub->getMidiSourceSet().releaseResources();
}

void ClassicModulationSources::processBlock (int n, const juce::AudioPlayHead::PositionInfo& position)
{
    // Buffers are sized before any connection runs. The MIDI connections then go ahead of the LFOs
    // and envelopes, so what they write is in place when those render the same slice.
    lfos->prepareBuffers (n);
    envelopes->prepareBuffers (n);

    auto& midi = hub->getMidiSourceSet();
    // These are weak references and may be null once a node has been deleted.
    for (auto* fixedSource : {midi.getBendUp(), midi.getBendDown(), midi.getKey(), midi.getVelocity()})
        if (fixedSource != nullptr)
            fixedSource->processConnections (n);

    // The learned controllers in list order. Not through the number index: in debug builds the
    // leak detector of a HashMap iterator allocates on its first use, here on the audio thread.
    const auto& midiSources = midi.getTypedItems();
    // The cast passes over the fixed sources, which have already run above and must not run twice
    // in a slice.
    for (int i = 0; i < midiSources.size(); ++i)
        if (auto* c = dynamic_cast<ControllerModulationSource*> (midiSources.getUnchecked (i)))
            c->processConnections (n);

    // A host may supply no musical position or tempo; both then read as 0.0.
    if (lfos->getNumSources() > 0)
        lfos->processBlock (n, position.getPpqPosition().orFallback (0.0),
                            position.getBpm().orFallback (0.0));

    envelopes->processBlock (n);
}

void ClassicModulationSources::clearSources (juce::UndoManager* um)
{
    hub->getMidiSourceSet().clear (um);
    lfos->clear (um);
    envelopes->clear (um);
}

int ClassicModulationSources::getNumSources()
{
    return lfos->getNumSources() + envelopes->getNumSources();
}

// One index runs over both lists: with 2 LFOs, index 3 is envelope 1. An index past the end goes
// on to the envelope list, which decides the answer.
ModulationSource* ClassicModulationSources::getSource (int index)
{
    if (index < 0)
        return nullptr;

    const int numLfos = lfos->getNumSources();
    if (index < numLfos)
        return lfos->getSource (index);

    return envelopes->getSource (index - numLfos);
}

// Host sources are not written. Each list adds its own element, and readSources() hands each the
// same parent to read from.
void ClassicModulationSources::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    followers->addToXml (element, xmlFlags);
    envelopes->addToXml (element, xmlFlags);
    lfos->addToXml (element, xmlFlags);
    hub->getMidiSourceSet().addToXml (element, xmlFlags);
}

void ClassicModulationSources::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* um)
{
    if (element == nullptr)
        return;

    readSources (element, xmlFlags, um);
    // Runs after all lists are read, because a connection can name a target that a later list
    // creates.
    connections->resolvePendingTargets (xmlFlags, um);
}

void ClassicModulationSources::readSources (const juce::XmlElement* element, int xmlFlags,
                                            juce::UndoManager* um)
{
    if (element == nullptr)
        return;

    hub->getMidiSourceSet().loadFromXml (element, xmlFlags, um);
    envelopes->loadFromXml (element, xmlFlags, um);
    lfos->loadFromXml (element, xmlFlags, um);
    followers->loadFromXml (element, xmlFlags, um);
}

void ClassicModulationSources::setHistory (OrboHistory* history)
{
    hub->setHistory (history);
    lfos->setHistory (history);
    envelopes->setHistory (history);
    followers->setHistory (history);
}

// A null list changes nothing. The new list must already have its final processing lock, as the
// LFOs take over that lock here and the frame's lock is not set on it.
void ClassicModulationSources::replaceModulationList (std::unique_ptr<ModulationList> newList)
{
    if (newList == nullptr)
        return;

    // Detaching comes before the context changes, while the context still matches what the
    // envelope list copied from it.
    envelopes->detachFrom (*context);
    context->setModulationList (newList.get());
    envelopes->copyFrom (*context);

    // The LFOs render under the lock of the list they feed.
    lfos->setProcessingLock (&newList->getProcessingLock());

    // Only now, with no holder left pointing at it.
    std::swap (connections, newList);
    // After the swap this pointer owns the old list, so the old list is deleted here.
    newList.reset();
}
