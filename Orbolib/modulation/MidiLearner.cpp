#include "MidiLearner.h"
#include "MidiRemoteHub.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/ModulationTarget.h"
#include "Orbolib/core/OrboHistory.h"

MidiLearner::MidiLearner (MidiSender* s, bool listenNow)
    : MidiListener (s)
{
    // A switch of the dialog, not of the model: it leaves no step in the history.
    autoAccept.setUndoable (false);

    if (listenNow)
        setListening (true);
}

MidiLearner::~MidiLearner()
{
    setListening (false);
}

void MidiLearner::handleMidiMessage (const juce::MidiMessage& message)
{
    if (!message.isController())
        return;

    lastController.store (message.getControllerNumber());
    receivedCount.fetch_add (1);
    requestNotification();
}

void MidiLearner::handleMidiBuffer (const juce::MidiBuffer& buffer)
{
    // Made into a message, a long system-exclusive event would be copied to the heap.
    for (const auto metadata : buffer)
        if (metadata.numBytes <= 3)
            handleMidiMessage (metadata.getMessage());
}

void MidiLearner::update()
{
    const int n = lastController.load();
    if (n < 0 || closed)
        return;

    text = ControllerModulationSource::nameForController (n);
    sendChangeMessage();

    // Accepted here, on the message thread: a burst of messages gives one update.
    if (autoAccept.isOn())
        accept();
}

void MidiLearner::close()
{
    if (closed)
        return;

    closed = true;
    setListening (false);
    sendChangeMessage();
}

//==============================================================================
MidiModulationConnectionCreator::MidiModulationConnectionCreator (MidiRemoteHub* h, ModulationTarget* t)
    : MidiLearner (h != nullptr ? &h->getSender() : nullptr, false)
    , hub (h)
    , target (t)
{
    setListening (true);
}

MidiModulationConnectionCreator::~MidiModulationConnectionCreator()
{
    // Under the sender's lock: a block being handed over ends before the learner changes type.
    setListening (false);
}

void MidiModulationConnectionCreator::accept()
{
    if (isClosed() || getReceivedCount() == 0)
        return;

    auto* h = hub.get();
    auto* t = target.get();
    if (h != nullptr && t != nullptr)
        learn (*h, *t, getLastController(), history, processingLock);

    close();
}

bool MidiModulationConnectionCreator::learn (MidiRemoteHub& h, ModulationTarget& t, int n,
                                             OrboHistory* history, juce::CriticalSection* processingLock)
{
    if (history != nullptr)
        beginTransactionOn (*history, "learn controller");

    juce::CriticalSection unused;
    const juce::ScopedLock sl (processingLock != nullptr ? *processingLock : unused);
    auto action = std::make_unique<ClassicMidiModulationSources::UndoableControllerLearn> (
        &h.getMidiSourceSet(), -1, n);

    if (history != nullptr)
        history->perform (action.release());
    else
        action->perform();

    auto* s = h.getMidiSourceSet().findController (n);
    if (s == nullptr)
        return false;

    if (t.findConnection (s, 0) != nullptr)
        return false;

    return t.createConnection (s, 0, history) != nullptr;
}
