#include "PropertySource.h"

void PropertySource::addPropertiesTo (juce::PropertyPanel& panel)
{
    auto comps = getPropertyComponents();
    const auto name = getPropertySectionName();

    if (comps.isEmpty())
        return;

    for (auto* comp : comps)
    {
        comp->setPreferredHeight (20);
        comp->setOpaque (false);
        comp->setColour (juce::PropertyComponent::labelTextColourId, juce::Colours::white);

        for (auto* child : comp->getChildren())
            child->setOpaque (false);
    }

    // A panel section needs a title (an unnamed instrument gives none): the default then.
    panel.addSection (name.isNotEmpty() ? name : PropertySource::getPropertySectionName(), comps, true);
}
