/*
 * Keeps the channel switches of one reference entry and turns them into the list of clients to
 * draw. A change of the switches comes in through changeListenerCallback, which can hand the whole
 * selection on to the other entries as XML. That copy uses the same writeState and readState pair
 * as the entry's stored state, so a parameter added to the switches' XML is copied as well.
 */
#include "StereoAnalyzerReference.h"

#include "Analyser.h"
#include "AnalyserReferenceGUI.h"
#include "AnalyserReferences.h"

#include "Orbolib/core/HeldModifiers.h"

StereoAnalyzerReference::StereoAnalyzerReference()
{
    switches.getRadioMode().setValue (1.0);
    switches.addChangeListener (this);
}

StereoAnalyzerReference::~StereoAnalyzerReference()
{
    switches.removeChangeListener (this);
}

void StereoAnalyzerReference::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    AnalyserReference::changeListenerCallback (source);

    // The own-reference test also ends the chain: the copied state may trigger callbacks in the
    // other entries, which must not copy it on again.
    if (source != &switches || ! isOwnReference() || ! HeldModifiers::now().alt)
        return;

    if (auto* entries = getOwner())
    {
        juce::XmlElement state ("state");
        writeState (state);
        for (int i = 0; i < entries->size(); ++i)
            if (auto* other = entries->getReference (i); other != nullptr && other != this)
                other->readState (state);
    }
}

juce::Component* StereoAnalyzerReference::createGUI()
{
    return new UI (*this);
}

juce::Array<AnalyzerClient*> StereoAnalyzerReference::getShownChannels()
{
    juce::Array<AnalyzerClient*> shown;
    auto* a = getAnalyser();
    if (a == nullptr)
        return shown;

    const auto channelSwitches = switches.getSwitches();
    // Runs downwards, so with switches 0 and 2 on, channel 2 comes first in the list. Channels
    // beyond the switches are skipped.
    for (int index = a->getNumChannels(); --index >= 0;)
        if (index < channelSwitches.size() && channelSwitches[index]->isOn())
            if (auto* client = a->createReferenceChannel (index, this))
                shown.add (client);

    return shown;
}

void StereoAnalyzerReference::readState (const juce::XmlElement& element)
{
    switches.readXml (&element, XmlFlags::fullState, nullptr);
}

void StereoAnalyzerReference::writeState (juce::XmlElement& element)
{
    element.deleteAllChildElements();
    switches.writeXml (&element, XmlFlags::fullState);
}
