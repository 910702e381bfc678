/*
 * Couples a send's gain, active state and target bus. A gain change arrives in recalculate, which
 * updates the active state at once on the message thread or defers it to handleNotification.
 * Target changes go through the nested client, which holds the bus list's callback lock meanwhile.
 * The owner and the bus list are held weakly, so each use checks that they still exist.
 */
#include "Send.h"
#include "SendGUI.h"
#include "Bus.h"
#include "BusList.h"
#include "Sends.h"

Send::Target::Target (BusList& mixer, Send& send)
    : AudioItemClientTyped<Bus> (mixer, &send)
    , busList (&mixer)
{
}

void Send::Target::setItemNow (AudioItem* newItem)
{
    // Also the path of trashing a bus, which clears the target while the send may still be active.
    if (auto* busses = busList.get())
    {
        // Held across the base call, so the render sees either the old bus or the new one.
        const juce::ScopedLock sl (busses->getCallbackLock());
        AudioItemClientTyped<Bus>::setItemNow (newItem);
        return;
    }

    // With the bus list gone there is no callback lock left to take.
    AudioItemClientTyped<Bus>::setItemNow (newItem);
}

Send::Send (BusList& mixer, Bus* targetBus, Sends* sendList)
    : target (mixer, *this)
    , owner (sendList)
{
    // Set before the send hears it: a new send stays active (and silent) until its gain changes.
    gain.setValue (0.0);
    gain.setIconName ("volume");
    gain.setRecalculator (this);
    gain.setTextConverter (this);

    target.setItem (targetBus, nullptr);
}

Send::~Send()
{
    // Weak references to this send read null from here on, before its members are destroyed.
    masterReference.clear();
}

bool Send::isSourceSelected() const
{
    auto* o = owner.get();
    return o != nullptr && o->isSourceSelected();
}

juce::String Send::getSenderName() const
{
    auto* o = owner.get();
    return o != nullptr ? o->getName() : juce::String();
}

juce::String Send::getSourceName() const
{
    auto* o = owner.get();
    return o != nullptr ? o->getSourceName() : juce::String();
}

void Send::recalculate (Parameter& parameter)
{
    if (&parameter != &gain)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
        updateActiveFromGain();
    else
        requestNotification();
}

void Send::handleNotification()
{
    updateActiveFromGain();
}

void Send::updateActiveFromGain()
{
    auto* o = owner.get();
    // A send whose owner is gone or unattached keeps its active state, whatever the gain.
    if (o != nullptr && o->isAttached())
        setActive (gain.getValue() != 0.0);
}

juce::String Send::valueToText (Parameter& parameter)
{
    // Two decimals, then trailing zeros go: 0.5 gives "50.00" and "50%", 0.125 gives "12.5%". The
    // test for a point keeps a plain "100" from being cut to "1".
    auto text = juce::String (parameter.getValue() * 100.0, 2);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text + "%";
}

juce::String Send::getTextName (Parameter&)
{
    return getParameterName();
}

juce::String Send::getParameterName() const
{
    auto* t = getTargetBus();
    return t != nullptr ? t->getName() : juce::String();
}

void Send::detachClients (juce::UndoManager* undoManager)
{
    // Has to come before the target is cleared, as the bus to notify is found through it.
    if (auto* t = getTargetBus())
        t->getReceivers().sendChangeMessage();

    AudioItem::detachClients (undoManager);
    target.setItem (nullptr, undoManager);
}

juce::Component* Send::createComponent()
{
    return new SendGUI (*this, {});
}

void Send::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    AudioItem::writeXml (element, xmlFlags);
    gain.addToParentXml (*element, xmlFlags);

    // The target always as a full element, whatever the flags.
    target.writeXml (element, XmlFlags::fullState);
}

void Send::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    AudioItem::readXml (element, xmlFlags, undoManager);
    gain.restoreFromParentXml (*element, xmlFlags, undoManager);
    target.readXml (element, XmlFlags::fullState, undoManager);
}
