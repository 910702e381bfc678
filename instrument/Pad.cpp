#include "instrument/Pad.h"
#include "instrument/PadGUI.h"

namespace
{
// 1/127 in single precision: velocity 127 gives exactly 1.
constexpr float velocityScale = 0.007874016f;
} // namespace

Pad::Pad (MidiSender* sender)
    : MidiListener (sender)
{
    setName ("Pad", false);
    learn.addParameterListener (this);
}

Pad::~Pad()
{
    leaveGridAndHub();
    learn.removeParameterListener (this);
    masterReference.clear();
}

void Pad::leaveGridAndHub()
{
    // Out of the hub's dispatch first: a learn that is running would map the pad again.
    setListening (false);

    if (auto* g = grid.get())
    {
        const juce::ScopedLock sl (g->getCallbackLock());
        freeOwnEntry (*g);
    }
}

//==============================================================================
void Pad::handleNoteOn (const juce::MidiMessage& message) // audio thread
{
    setNoteNumber (message.getNoteNumber());
    setListening (false);
    learn.setValue (0.0);
}

void Pad::triggerFromMidi (int velocity, int channel) // audio thread
{
    signalActivity (static_cast<float> (velocity) * velocityScale);
    trigger (velocity, channel);
}

//==============================================================================
void Pad::freeOwnEntry (PadGridHost& host)
{
    auto& map = host.getNoteMap();
    const auto own = map.findFirst (this);
    if (own < 0)
        return;

    map.set (own, nullptr);
    host.noteMapChanged (own);
}

void Pad::setNoteNumber (int note)
{
    auto* g = grid.get();
    if (g == nullptr)
        return;

    {
        // Learn writes from the audio thread, state from the message thread: each clear-then-set
        // must be whole, or a note ends up on two pads.
        const juce::ScopedLock sl (g->getCallbackLock());
        freeOwnEntry (*g);

        if (static_cast<unsigned> (note) < static_cast<unsigned> (PadNoteMap::numNotes))
        {
            auto& map = g->getNoteMap();
            if (auto* other = map.getPad (note); other != nullptr && other != this)
                other->freeOwnEntry (*g);

            map.set (note, this);
            g->noteMapChanged (note);
        }
    }

    sendPadChange();
}

int Pad::getNoteNumber() const
{
    auto* g = grid.get();
    return g != nullptr ? g->getNoteMap().findFirst (this) : -1;
}

int Pad::getColumn() const
{
    if (auto* g = grid.get())
        for (int c = g->getNumColumnArrays(); --c >= 0;)
            if (g->getColumnArray (c).contains (const_cast<Pad*> (this)))
                return c;

    return -1;
}

int Pad::getRow() const
{
    if (auto* g = grid.get())
        for (int c = g->getNumColumnArrays(); --c >= 0;)
        {
            const auto& column = g->getColumnArray (c);
            for (int r = column.size(); --r >= 0;)
                if (column.getUnchecked (r) == this)
                    return r;
        }

    return -1;
}

juce::String Pad::getDefaultName() const
{
    const auto c = getColumn();
    const auto r = getRow();
    if (c < 0 || r < 0)
        return "Pad";

    return "Pad" + juce::String (c * 64 + r + 1);
}

void Pad::sendPadChange()
{
    // Posting a message allocates in JUCE's queue, which the audio thread must not do.
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendChangeMessage();
    else
        changeRelay.requestNotification();
}

//==============================================================================
void Pad::parameterChanged (Parameter& parameter, juce::UndoManager*)
{
    if (&parameter == &learn)
        setListening (parameter.getValue() != 0.0);
}

//==============================================================================
juce::Component* Pad::createComponent()
{
    return new PadGUI (*this);
}

void Pad::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    AudioItem::writeXml (element, xmlFlags);
    element->setAttribute ("key", getNoteNumber());
}

void Pad::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    AudioItem::readXml (element, xmlFlags, undoManager);
    setNoteNumber (readKey (*element, getNoteNumber()));
}

int Pad::readKey (const juce::XmlElement& element, int current)
{
    if (!element.hasAttribute ("key"))
        return current;

    // JUCE's integer parse reads "abc" as 0 and wraps huge numbers into range, so the text is
    // taken as a note only when it is one.
    const auto text = element.getStringAttribute ("key").trim();
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    if (digits.isEmpty() || digits.length() > 3 || !digits.containsOnly ("0123456789"))
        return -1;

    const auto note = text.getIntValue();
    return note >= 0 && note < PadNoteMap::numNotes ? note : -1;
}
