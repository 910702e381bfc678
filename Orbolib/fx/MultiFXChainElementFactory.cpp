/*
 * Decides whether a factory matches a stored element or belongs in a given chain's add menu, picks
 * its icon, and lets a newly added effect ask for its starting option through a menu built and
 * read back here.
 */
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

juce::PopupMenu MultiFXChainElementFactory::buildOptionMenu (Parameter& choice)
{
    juce::PopupMenu menu;
    // The 0 is the id base and has to match the one in applyOptionMenuResult: the option at index
    // 2 gets id 3 and is read back from it.
    choice.addOptionsToMenu (menu, 0);
    return menu;
}

void MultiFXChainElementFactory::applyOptionMenuResult (Parameter& choice, int result)
{
    choice.handleOptionMenuResult (result, 0, nullptr);
}

void MultiFXChainElementFactory::askForOption (const juce::XmlElement* element, Parameter& choice)
{
    if (element != nullptr)
        return;

    auto menu = buildOptionMenu (choice);
    applyOptionMenuResult (choice, showMenu (menu));
}
