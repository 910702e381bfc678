#pragma once

#include "MidiSender.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/OnOffParameter.h"

#include <atomic>

class MidiRemoteHub;
class ModulationTarget;
class OrboHistory;

/**
    The learn model: it listens to the raw MIDI of every block and remembers the last controller
    that moved. The audio thread only stores that and requests one update; everything else runs on
    the message thread.
*/
class MidiLearner : public MidiListener, public juce::ChangeBroadcaster, private AsyncNotifier::Receiver
{
public:
    /** Registers with the sender and, unless told otherwise, listens from now on. A derived
        learner passes false and listens at the end of its own constructor: the audio thread
        calls it through its virtual table, which is complete only then. */
    explicit MidiLearner (MidiSender* sender, bool listenNow = true);
    ~MidiLearner() override;

    /** Controller messages only. Audio thread, under the sender's lock. */
    void handleMidiMessage (const juce::MidiMessage& message) override;

    /** Hands on only events short enough to be a controller message. Audio thread. */
    void handleMidiBuffer (const juce::MidiBuffer& buffer) override;

    /** The shown text: "waiting for input..." or the last controller's name. */
    juce::String getText() const { return text; }

    /** -1 until a controller message arrived. */
    int getLastController() const { return lastController.load(); }
    int getReceivedCount() const { return receivedCount.load(); }

    OnOffParameter& getAutoAccept() { return autoAccept; }

    /** Message thread: the label follows, and with auto accept on the learner accepts. */
    virtual void update();

    /** "Ok": nothing in the base learner. */
    virtual void accept() {}

    /** "Cancel" and every end: the learner is done and may be deleted by its owner. */
    virtual void close();
    bool isClosed() const { return closed; }

private:
    void handleNotification() override { update(); }

    std::atomic<int> lastController{-1};
    std::atomic<int> receivedCount{0};
    OnOffParameter autoAccept{"auto accept", false};
    juce::String text{"waiting for input..."};
    bool closed = false;
};

/** The learner that "Ok" turns into a controller source and a connection to its target. */
class MidiModulationConnectionCreator : public MidiLearner
{
public:
    /** Listens once it is complete, and stops before any of it is destroyed. */
    MidiModulationConnectionCreator (MidiRemoteHub* hub, ModulationTarget* target);
    ~MidiModulationConnectionCreator() override;

    void accept() override;

    /** The accept steps with the given controller and history, under the processing lock. */
    static bool learn (MidiRemoteHub& hub, ModulationTarget& target, int controllerNumber,
                       OrboHistory* history, juce::CriticalSection* processingLock);

    /** The history and lock accept uses; null by default (no undo, no lock). */
    void setHistory (OrboHistory* h, juce::CriticalSection* lock)
    {
        history = h;
        processingLock = lock;
    }

private:
    juce::WeakReference<MidiRemoteHub> hub;
    juce::WeakReference<ModulationTarget> target;
    OrboHistory* history = nullptr;
    juce::CriticalSection* processingLock = nullptr;
};
