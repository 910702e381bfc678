#pragma once

#include "ClassicMidiModulationSources.h"
#include "MidiSender.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/ModulationSourceList.h"

#include <array>
#include <atomic>
#include <utility>

class EnvelopeList;
class MidiModulationConnectionCreator;

/**
    The notes held now, for the editor's keyboard: the held count, the velocity of each of the 128
    notes and the last note played. The render writes it on the audio thread and any thread reads
    it; its change message reaches listeners on the message thread only.
*/
class MidiNoteState
{
public:
    static constexpr int numNotes = 128;

    MidiNoteState();

    /** Audio thread: last note, held count + 1, the note's velocity; notes outside 0..127 are ignored. */
    void noteOn (int note, int velocity) noexcept;

    /** Audio thread: held count - 1 (never below 0), the note's velocity 0. */
    void noteOff (int note) noexcept;

    /** Held count 0, every velocity 0, last note -1. */
    void reset() noexcept;

    int getHeldCount() const noexcept { return held.load (std::memory_order_relaxed); }
    int getVelocity (int note) const noexcept;
    int getLastNote() const noexcept { return lastNote.load (std::memory_order_relaxed); }

    /** Any thread: the change message, at once on the message thread, else at the notifier's next
        poll; never allocates or posts off the message thread. */
    void sendChange() noexcept;

    bool isChangePending() const noexcept { return relay.isNotificationPending(); }

    juce::ChangeBroadcaster& getBroadcaster() noexcept { return broadcaster; }

private:
    struct Relay : public AsyncNotifier::Receiver
    {
        explicit Relay (MidiNoteState& s)
            : state (s)
        {
        }
        void handleNotification() override { state.broadcaster.sendChangeMessage(); }
        MidiNoteState& state;
    };

    std::atomic<int> held{0};
    std::atomic<int> lastNote{-1};
    std::array<std::atomic<int>, numNotes> velocities{};
    juce::ChangeBroadcaster broadcaster;
    Relay relay{*this};

    JUCE_DECLARE_NON_COPYABLE (MidiNoteState)
};

/**
    The instrument's "MIDI" source list: it owns the MIDI sources, hands every block's raw MIDI to
    the listeners that listen, keeps the editor's MIDI queue, and offers "controller" (learn) as a
    new source.
*/
class MidiRemoteHub : public MidiSender,
                      public ModulationSourceList,
                      public ModulationSourceListDescript,
                      public ModulationSourceFactory,
                      public virtual SimpleNamableObject
{
public:
    MidiRemoteHub();
    ~MidiRemoteHub() override;

    juce::String getIconName() const override { return "midi"; }
    juce::String getName() const override { return SimpleNamableObject::getName(); }
    using SimpleNamableObject::setName;

    int getNumSources() override { return sources.getTypedItems().size(); }
    ModulationSource* getSource (int index) override { return sources.getTypedItems()[index]; }

    /** Choice 0 opens the learner for the target (through showLearner); never a source. */
    ModulationSource* create (int choice, ModulationTarget* target, juce::Component* component) override;
    ModulationSource* createSource (int choice, ModulationTarget* target, juce::Component* component)
    {
        return create (choice, target, component);
    }
    juce::String getMenuName() override { return getFactoryName(); }
    juce::String getFactoryName() { return "controller"; }
    juce::String getFactoryIconName() { return std::as_const (*this).getIconName(); }
    juce::String getIconName() override { return getFactoryIconName(); }

    /** Shows the learner's panel in the nearest modal slot above the component; without one the
        learner is deleted. Tests override it. */
    virtual void showLearner (std::unique_ptr<MidiModulationConnectionCreator> learner,
                              juce::Component* component);

    /** Adds the editor's queued MIDI to the block at offset 0 and empties the queue. Audio thread,
        under the render lock. */
    void takePendingMidi (juce::MidiBuffer& blockMidi, int numSamples)
    {
        stats.takePending (blockMidi, numSamples);
    }

    /**
        One event of the block, applied to the sources: a note-on sets "key" then "velocity" and
        restarts the mono envelopes, a note-off (or silent note-on) releases them, the wheel sets the
        bends, a controller its source's connections. Controllers 120 and 123 and the pads are the
        instrument's. Audio thread, under the processing lock.
    */
    void applyEvent (const juce::MidiMessage& message, EnvelopeList* envelopes = nullptr);

    /** The history of the MIDI sources and of the learners the hub opens; held weakly. */
    void setHistory (OrboHistory* history) { sources.setHistory (history); }
    OrboHistory* getHistory() const { return sources.getHistory(); }

    /** The notes held now; the render keeps it, the editor's keyboard reads it. */
    MidiNoteState& getNoteState() { return noteState; }

    /** Held count 0, all velocities 0, last note -1. */
    void resetNoteState() noexcept { noteState.reset(); }

    ClassicMidiModulationSources& getMidiSourceSet() { return sources; }
    MidiStats& getStats() { return stats; }
    MidiSender& getSender() { return *this; }

private:
    ClassicMidiModulationSources sources;
    MidiStats stats;
    MidiNoteState noteState;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiRemoteHub)
};
