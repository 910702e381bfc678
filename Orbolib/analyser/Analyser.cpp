/*
 * Answers size and release queries from the weakly held settings, giving 0 once they are gone, and
 * saves or restores the channel list together with the instance name. The name is read from and
 * written to whatever getNameSource() returns, so an outside name source and the analyser itself
 * take the same path.
 */
#include "Analyser.h"

Analyser::Analyser (AnalyserSettings* s)
    : settings (s)
{
}

Analyser::~Analyser() = default;

AnalyserChannel* Analyser::createNewItem (const juce::XmlElement*)
{
    return new AnalyserChannel (this, juce::Colour (0xff000000));
}

double Analyser::getReleaseFactor()
{
    if (auto* s = getSettings())
        return s->getReleaseCoefficient();
    return 0.0;
}

int Analyser::getDftSize() const
{
    if (auto* s = getSettings())
        return s->getDftSize();
    return 0;
}

NamableObject* Analyser::getNameSource()
{
    if (auto* source = nameSource.get())
        return source;
    return this;
}

void Analyser::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    element->setAttribute ("instanceName", getNameSource()->getName());
    AudioItemList::writeXml (element, xmlFlags);
}

void Analyser::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // Held across the rename, the clear and the refill, so code that takes getLoadLock() does not
    // meet a half-loaded list.
    const juce::ScopedLock sl (loadLock);
    auto* source = getNameSource();
    source->setName (element->getStringAttribute ("instanceName", source->getName()));
    clear (undoManager);
    AudioItemList::readXml (element, xmlFlags, undoManager);
}
