#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <vector>

class MidiSender;

/** A receiver of the raw MIDI of every block, registered with one sender. */
class MidiListener
{
public:
    explicit MidiListener (MidiSender* sender);
    virtual ~MidiListener();

    virtual void handleNoteOn (const juce::MidiMessage& message) { juce::ignoreUnused (message); }
    virtual void handleNoteOff (const juce::MidiMessage& message) { juce::ignoreUnused (message); }

    /** Note-ons with a velocity go to handleNoteOn, note-offs and silent note-ons to handleNoteOff. */
    virtual void handleMidiMessage (const juce::MidiMessage& message);

    /** Every event in time order to handleMidiMessage. Audio thread, under the sender's lock. */
    virtual void handleMidiBuffer (const juce::MidiBuffer& buffer);

    /** Any thread, under the sender's lock; never allocates: the sender keeps room for every
        listener it has to listen at once. */
    void setListening (bool shouldListen);
    bool isListening() const;

    MidiSender* getSender() const { return sender; }

private:
    friend class MidiSender;
    MidiSender* sender = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MidiListener)
};

/**
    The registry of MIDI listeners and of those that listen now. Registering a listener (message
    thread) makes room for it in the listening list, whose storage never shrinks, and leaving that
    list swaps the last one into the gap: starting and stopping to listen, which learn does on
    the audio thread, never allocates or frees.
*/
class MidiSender
{
public:
    MidiSender() = default;

    /** Listeners that outlive the sender become inert. */
    virtual ~MidiSender();

    /** Hands the block's MIDI to every listening listener, last first; nothing for an empty block.
        Audio thread. */
    void dispatchMidi (const juce::MidiBuffer& blockMidi);

    juce::CriticalSection& getSenderLock() { return lock; }
    int getNumListeners() const { return allListeners.size(); }
    int getNumListening() const { return static_cast<int> (listening.size()); }

    /** How many listeners can listen at once without the list growing. */
    int getListeningCapacity() const { return static_cast<int> (listening.capacity()); }

private:
    friend class MidiListener;

    void startListening (MidiListener& listener);
    void stopListening (MidiListener& listener) noexcept;

    juce::Array<MidiListener*> allListeners;
    std::vector<MidiListener*> listening;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (MidiSender)
};

/** The MIDI the editor queues for the next block (a click on a pad plays a note). */
class MidiStats : public juce::ChangeBroadcaster
{
public:
    MidiStats()
    {
        // Room for a burst of editor events, so the render's take never allocates.
        pendingMidi.ensureSize (2048);
    }

    /** Queues an event at sample 0 of the next block; under the instrument's render lock. */
    void addPendingEvent (const juce::MidiMessage& message) { pendingMidi.addEvent (message, 0); }

    /** Adds the queue to the block's MIDI at offset 0 and empties it. Audio thread, render lock. */
    void takePending (juce::MidiBuffer& blockMidi, int numSamples);

    const juce::MidiBuffer& getPendingMidi() const { return pendingMidi; }

private:
    juce::MidiBuffer pendingMidi;
};
