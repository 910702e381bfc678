/*
 * Owns the settings and the name that both taps of an instance point to, and picks a free name at
 * construction. Reading and writing put the name on the element itself, then let the analyser
 * settings use that same element.
 */
#include "omnilensSettings.h"

#include "Analyser.h"
#include "AnalyzerList.h"

omnilensSettings::omnilensSettings()
    : settings (std::make_unique<AnalyserSettings>())
    , name (std::make_unique<SimpleNamableObject>())
{
    name->setName (makeInstanceName());
}

omnilensSettings::~omnilensSettings() = default;

juce::String omnilensSettings::makeInstanceName()
{
    juce::StringArray taken;
    if (auto* pre = AnalyzerList::getForGroup ("pre"))
        for (auto* a : pre->getMembers())
            if (a != nullptr)
                taken.add (a->getNameSource()->getName());

    // With "instance-1" and "instance-3" taken, the result is "instance-2". The list of names is
    // finite, so the loop ends.
    for (int n = 1;; ++n)
    {
        const auto candidate = "instance-" + juce::String (n);
        if (! taken.contains (candidate))
            return candidate;
    }
}

void omnilensSettings::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    element->setAttribute ("name", name->getName());
    settings->writeXml (element, xmlFlags);
}

void omnilensSettings::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // An element without a name leaves the current one in place.
    name->setName (element->getStringAttribute ("name", name->getName()));
    settings->readXml (element, xmlFlags, undoManager);
}
