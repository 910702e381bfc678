#pragma once

#include "instrument/PadHost.h"

#include "Orbolib/core/ActivitySource.h"
#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParameterListener.h"
#include "Orbolib/modulation/MidiSender.h"

/**
    One cell of a pad grid: reached through one note of the grid's note map, it learns that note
    from incoming note-ons and lights its activity on every hit. It stores no note: the note map
    is the only record, written only by setNoteNumber and the destructor, always under the grid's
    callback lock (learn writes it on the audio thread, state and presets on the message thread).
    A pad is never removed from its grid.
*/
class Pad : public MidiListener, public AudioItem, public ParameterListener, public ActivitySource
{
    ORBO_XMLABLE (Pad)

public:
    /** Registers with the sender for learn (a null sender registers nothing). */
    explicit Pad (MidiSender* sender);

    /** Frees the pad's note in the map. */
    ~Pad() override;

    //==============================================================================
    /** Learn: the note-on's note becomes the pad's, learning stops and "learn" goes off. Audio
        thread, inside the hub's dispatch. */
    void handleNoteOn (const juce::MidiMessage& message) override;

    /** A hit: the activity level is velocity / 127, then trigger. Audio thread. */
    void triggerFromMidi (int velocity, int channel);

    /** A note-off of the pad's note. Audio thread. */
    void releaseFromMidi() { release(); }

    /** Velocity 0..127 and channel 1..16 of the note. Audio thread. */
    virtual void trigger (int velocity, int channel) = 0;
    virtual void release() {}

    //==============================================================================
    /**
        The pad takes the note (0..127) from whichever pad holds it, or leaves the map for any other
        value; then a change message, also for an out-of-range note. Without a grid nothing
        happens. Any thread; the change message comes through the notifier off the message thread.
    */
    void setNoteNumber (int note);

    /** The lowest note mapped to the pad; -1 without one or without a grid. */
    int getNoteNumber() const;

    /** The pad's column array in the grid, and its index there; -1 when it is not found. */
    int getColumn() const;
    int getRow() const;

    /** The grid calls it for every pad it makes. */
    virtual void setGrid (PadGridHost* newGrid) { grid = newGrid; }
    PadGridHost* getGrid() const { return grid.get(); }

    /** "Pad" and c × 64 + r + 1 (distinct over 64 × 64 pads); "Pad" outside a grid. */
    virtual juce::String getDefaultName() const;

    OnOffParameter& getLearn() { return learn; }

    /** Sends the pad's change message from any thread (off the message thread at the next poll). */
    void sendPadChange();

protected:
    /** Stops learning and frees the pad's note under the callback lock: afterwards neither the
        hub's dispatch nor a note lookup of the audio thread reaches the pad. A product pad calls
        it before its own parts go. */
    void leaveGridAndHub();

public:
    //==============================================================================
    void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) override;

    /** Empties the pad; a plain pad holds nothing. */
    virtual void clear (juce::UndoManager* undoManager) { juce::ignoreUnused (undoManager); }

    void prepare (int, double) override {}
    void releaseResources() override {}

    /** A pad belongs to its grid for life. */
    bool isRemovable() override { return false; }
    void removeToTrash (juce::UndoManager*) override {}

    juce::String getIconName() const override { return "pad"; }

    /** The tile of the grid view. */
    juce::Component* createComponent() override;

    /** The item's attributes, then "key" (-1 without a note). */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** The item's attributes, then the note of "key": missing keeps it, anything but 0..127
        leaves the pad without a note. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** The note "key" asks for: the current one when missing, -1 when not a note 0..127. */
    static int readKey (const juce::XmlElement& element, int current);

private:
    struct ChangeRelay : public AsyncNotifier::Receiver
    {
        explicit ChangeRelay (Pad& p)
            : pad (p)
        {
        }
        void handleNotification() override { pad.sendSynchronousChangeMessage(); }
        Pad& pad;
    };

    void freeOwnEntry (PadGridHost& host);

    OnOffParameter learn{"learn", false};
    juce::WeakReference<PadGridHost> grid;
    ChangeRelay changeRelay{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE (Pad)
    JUCE_DECLARE_NON_COPYABLE (Pad)
};
