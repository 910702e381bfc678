#include "MultiFXChainElementFactory.h"

#include "Orbolib/gui/SVGIcon.h"

MultiFXChainElementFactory::MultiFXChainElementFactory (const juce::String& typeName)
    : XmlAbleFactoryT<MultiFXChainElement> (typeName)
{
}

MultiFXChainElementFactory::~MultiFXChainElementFactory() = default;

bool MultiFXChainElementFactory::canCreate (const juce::XmlElement* element)
{
    return element != nullptr && element->getStringAttribute ("typename") == getName();
}

bool MultiFXChainElementFactory::isAvailable (int menuFlags)
{
    return menuFlags == 0 || isAvailableInVoiceChain();
}

juce::String MultiFXChainElementFactory::getIconName() const
{
    const auto lower = getName().toLowerCase();
    return SVGIcon::getInstance()->hasIcon (lower) ? lower : juce::String ("fx");
}
