/*
 * Delivers each block's MIDI to the listeners that are switched on, and merges the editor's queued
 * events into a block. A listener registers in its constructor and then starts or stops through
 * setListening(); dispatchMidi() walks only the listening ones. The sender's lock covers
 * registration, switching and dispatch, and startListening() and stopListening() rely on their
 * callers to hold it. JUCE's lock is re-entrant, so a listener can switch itself off from inside
 * its own callback.
 */
#include "MidiSender.h"

#include <algorithm>

MidiListener::MidiListener (MidiSender* s)
    : sender (s)
{
    if (s != nullptr)
    {
        const juce::ScopedLock sl (s->lock);
        s->allListeners.addIfNotAlreadyThere (this);
        s->listening.reserve (static_cast<size_t> (s->allListeners.size()));
    }
}

MidiListener::~MidiListener()
{
    if (auto* s = sender)
    {
        const juce::ScopedLock sl (s->lock);
        s->stopListening (*this);
        s->allListeners.removeAllInstancesOf (this);
    }
}

void MidiListener::handleMidiMessage (const juce::MidiMessage& message)
{
    // Other messages, such as controllers, are dropped here; a listener that wants them has to
    // override this method or handleMidiBuffer().
    if (message.isNoteOn())
        handleNoteOn (message);
    else if (message.isNoteOff (true))
        handleNoteOff (message);
}

void MidiListener::handleMidiBuffer (const juce::MidiBuffer& buffer)
{
    for (const auto metadata : buffer)
        handleMidiMessage (metadata.getMessage());
}

void MidiListener::setListening (bool on)
{
    auto* s = sender;
    if (s == nullptr)
        return;

    const juce::ScopedLock sl (s->lock);
    if (on)
        s->startListening (*this);
    else
        s->stopListening (*this);
}

bool MidiListener::isListening() const
{
    auto* s = sender;
    if (s == nullptr)
        return false;

    const juce::ScopedLock sl (s->lock);
    return std::find (s->listening.begin(), s->listening.end(), this) != s->listening.end();
}

//==============================================================================
MidiSender::~MidiSender()
{
    const juce::ScopedLock sl (lock);
    for (auto* l : allListeners)
        l->sender = nullptr;

    allListeners.clear();
    listening.clear();
}

void MidiSender::startListening (MidiListener& listener)
{
    if (std::find (listening.begin(), listening.end(), &listener) == listening.end())
        listening.push_back (&listener); // within the room registration made
}

// Fills the gap with the last entry, so the order isn't kept: stopping A in A, B, C leaves C, B.
void MidiSender::stopListening (MidiListener& listener) noexcept
{
    const auto found = std::find (listening.begin(), listening.end(), &listener);
    if (found == listening.end())
        return;

    *found = listening.back();
    listening.pop_back();
}

// If C in A, B, C stops both itself and B, only A is left; the size test then skips index 1 and A
// still gets the block.
void MidiSender::dispatchMidi (const juce::MidiBuffer& blockMidi)
{
    const juce::ScopedLock sl (lock);
    if (blockMidi.isEmpty())
        return;

    // Last first and the size read afresh each step: a listener that stops listening inside its
    // own call swaps in one that was already called.
    for (auto i = listening.size(); i-- > 0;)
        if (i < listening.size())
            listening[i]->handleMidiBuffer (blockMidi);
}

//==============================================================================
void MidiStats::takePending (juce::MidiBuffer& blockMidi, int numSamples)
{
    if (pendingMidi.isEmpty())
        return;

    // Queued events sit at sample 0, so the range must span at least one sample; with a length of
    // 0 none would be copied and the clear below would lose them.
    blockMidi.addEvents (pendingMidi, 0, juce::jmax (1, numSamples), 0);
    pendingMidi.clear();
}
