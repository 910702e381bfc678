#include "ModulationTarget.h"

ModulationTarget::ModulationTarget()
{
    voiceCapable = true;
}

ModulationTarget::~ModulationTarget() = default;

void ModulationTarget::writeXml (juce::XmlElement* element, int)
{
    if (element != nullptr)
        element->createNewChildElement ("modulations");
}

void ModulationTarget::readXml (const juce::XmlElement* element, int, juce::UndoManager*)
{
    if (element == nullptr)
        return;

    // Without the child the target keeps no connections and the earlier copy stays.
    if (auto* modulations = element->getChildByName ("modulations"))
        pendingModulations = std::make_unique<juce::XmlElement> (*modulations);
}

void ModulationTarget::setAdditive (bool additive)
{
    setCombination (additive, additive);
}

void ModulationTarget::setCombination (bool baseIsAdditive, bool connectionsAreAdditive)
{
    baseAdditive = baseIsAdditive;
    connectionsAdditive = connectionsAreAdditive;
}

void ModulationTarget::setDepthRange (float minimum, float maximum, float defaultDepth)
{
    depthMin = minimum;
    depthMax = maximum;
    depthDefault = defaultDepth;
}
