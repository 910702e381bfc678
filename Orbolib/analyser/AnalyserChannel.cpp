/*
 * Keeps a channel's colour and a weak link to its analyser, and stores the colour beside the base
 * item's attributes.
 */
#include "AnalyserChannel.h"

#include "Analyser.h"

AnalyserChannel::AnalyserChannel (Analyser* analyser, juce::Colour c)
    : owner (analyser)
    , colour (c)
{
}

AnalyserChannel::~AnalyserChannel() = default;

Analyser* AnalyserChannel::getAnalyser() const
{
    return owner.get();
}

bool AnalyserChannel::isShown()
{
    return isAudible();
}

void AnalyserChannel::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    AudioItem::writeXml (element, xmlFlags);
    // The cast to int keeps the bit pattern: opaque black, 0xff000000, is written as "ff000000".
    // Reading casts back to unsigned, so the high alpha bit survives.
    element->setAttribute ("colour", juce::String::toHexString ((int) colour.getARGB()));
}

void AnalyserChannel::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    AudioItem::readXml (element, xmlFlags, undoManager);
    colour = juce::Colour ((juce::uint32) element->getStringAttribute ("colour").getHexValue32());
}
