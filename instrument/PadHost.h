#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

class ContextEditorManager;
class InstrumentResources;
class MidiSender;
class Pad;
class PresetListBase;
class SoundSetups;

/**
    The 128 entries through which MIDI reaches the pads: entry n is the pad note n plays, or null.
    Any thread reads it without a lock; only Pad writes it, under its grid's callback lock, so a
    note never ends up on two pads.
*/
class PadNoteMap
{
public:
    static constexpr int numNotes = 128;

    PadNoteMap() = default;

    /** The pad of the note; null for none or a note outside 0..127. */
    Pad* getPad (int note) const noexcept
    {
        return static_cast<unsigned> (note) < static_cast<unsigned> (numNotes)
                   ? entries[static_cast<size_t> (note)].load (std::memory_order_acquire)
                   : nullptr;
    }

    /** The lowest note whose entry is the pad, or -1. */
    int findFirst (const Pad* pad) const noexcept
    {
        if (pad != nullptr)
            for (int n = 0; n < numNotes; ++n)
                if (getPad (n) == pad)
                    return n;

        return -1;
    }

private:
    friend class Pad;

    void set (int note, Pad* pad) noexcept
    {
        entries[static_cast<size_t> (note)].store (pad, std::memory_order_release);
    }

    std::array<std::atomic<Pad*>, numNotes> entries{};

    JUCE_DECLARE_NON_COPYABLE (PadNoteMap)
};

/**
    What a pad needs of its grid: the note map, the lock the audio thread holds for a block, the
    column arrays its position comes from, and the selection. A seam until the pad grid is built;
    the grid implements it then.
*/
class PadGridHost
{
public:
    virtual ~PadGridHost() { masterReference.clear(); }

    virtual PadNoteMap& getNoteMap() = 0;

    /** The frame's callback lock; every note-map write holds it. */
    virtual juce::CriticalSection& getCallbackLock() = 0;

    /** The grid keeps one array of pads per column, top to bottom. */
    virtual int getNumColumnArrays() const = 0;
    virtual const juce::Array<Pad*>& getColumnArray (int column) const = 0;

    /** Makes the pad the only selected one. Message thread. */
    virtual void selectOnlyPad (Pad& pad) = 0;

    virtual bool isPadSelected (const Pad& pad) const = 0;

    /** Sends a change message whenever the selection changed; null when there is none. */
    virtual juce::ChangeBroadcaster* getSelectionBroadcaster() { return nullptr; }

    /** Called after each note-map entry changed, under the callback lock, on any thread: must not
        allocate, block or post. */
    virtual void noteMapChanged (int note) { juce::ignoreUnused (note); }

    /** MIDI select on the audio thread records the pad hit last; only that one is selected once
        the message thread gets to it (several pads hit between two polls select one). */
    void recordMidiSelection (const Pad& pad) noexcept { midiSelection.store (&pad, std::memory_order_release); }

    /** Message thread: whether the pad is the last one recorded, which it then clears. */
    bool takeMidiSelection (const Pad& pad) noexcept
    {
        const Pad* expected = &pad;
        return midiSelection.compare_exchange_strong (expected, nullptr, std::memory_order_acq_rel);
    }

private:
    std::atomic<const Pad*> midiSelection{nullptr}; // compared, never followed

    JUCE_DECLARE_WEAK_REFERENCEABLE (PadGridHost)
};

/**
    What a product pad needs of its instrument: the shared resources (locks, busses, groups,
    sounds), the MIDI hub's registry, the MIDI channel ("chan") and midiSelect, the rate, and the
    context-editor manager. A seam until the instrument is built; the instrument implements it then.
*/
class PadInstrumentHost
{
public:
    virtual ~PadInstrumentHost() = default;

    virtual InstrumentResources& getResources() = 0;

    /** The registry pads listen to for learn; may be null. */
    virtual MidiSender* getMidiSender() = 0;

    /** The "chan" value, 0 for all. Audio thread: no lock, no allocation. */
    virtual int getMidiChannel() const noexcept = 0;

    /** Whether MIDI on any channel selects the pads it plays. Audio thread. */
    virtual bool isMidiSelectOn() const noexcept = 0;

    virtual double getSampleRate() const noexcept = 0;

    /** The latency the instrument reports, in frames. Audio thread. */
    virtual int getLatencySamples() const noexcept = 0;

    /** The frame's manager the pad's editor scene registers with; may be null. */
    virtual ContextEditorManager* getContextEditorManager() = 0;

    /** A new, empty layer list for a pad (on these resources). */
    virtual std::unique_ptr<SoundSetups> createLayerList() = 0;

    /** The whole product's preset list, which a dropped kit preset goes through; may be null. */
    virtual PresetListBase* getProductPresets() { return nullptr; }

    /** Whether this is the browser's preview instance, whose pads take no drop and whose pads
        dropped elsewhere are copied. */
    virtual bool isPreviewInstrument() const { return false; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PadInstrumentHost)
};
