#include "MidiSender.h"

MidiListener::MidiListener (MidiSender* s)
    : sender (s)
{
    if (s != nullptr)
    {
        const juce::ScopedLock sl (s->lock);
        s->allListeners.addIfNotAlreadyThere (this);
    }
}

MidiListener::~MidiListener()
{
    if (auto* s = sender)
    {
        const juce::ScopedLock sl (s->lock);
        s->listening.removeAllInstancesOf (this);
        s->allListeners.removeAllInstancesOf (this);
    }
}

void MidiListener::handleMidiMessage (const juce::MidiMessage& message)
{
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
        s->listening.addIfNotAlreadyThere (this);
    else
        s->listening.removeAllInstancesOf (this);
}

bool MidiListener::isListening() const
{
    auto* s = sender;
    if (s == nullptr)
        return false;

    const juce::ScopedLock sl (s->lock);
    return s->listening.contains (const_cast<MidiListener*> (this));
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

void MidiSender::dispatchMidi (const juce::MidiBuffer& blockMidi)
{
    const juce::ScopedLock sl (lock);
    if (blockMidi.isEmpty())
        return;

    // Read afresh each step: a listener may stop listening inside its own call.
    for (int i = listening.size(); --i >= 0;)
        if (auto* l = listening[i])
            l->handleMidiBuffer (blockMidi);
}

//==============================================================================
void MidiStats::takePending (juce::MidiBuffer& blockMidi, int numSamples)
{
    if (pendingMidi.isEmpty())
        return;

    blockMidi.addEvents (pendingMidi, 0, juce::jmax (1, numSamples), 0);
    pendingMidi.clear();
}
