#include "ModulationNode.h"

ModulationNode::ModulationNode (NamableObject* o)
    : owner (o)
{
}

ModulationNode::~ModulationNode() = default;

juce::String ModulationNode::getDisplayName() const
{
    if (auto* o = owner.get())
        return o->getName();

    return getName();
}

void ModulationNode::prepare (int, double) {}
