/*
 * Narrows what the general registry creates to effect elements, deleting a product of another
 * type.
 */
#include "MultiFXChainElemtentManager.h"
#include "MultiFXChainElementFactory.h"

JUCE_IMPLEMENT_SINGLETON (MultiFXChainElemtentManager)

MultiFXChainElemtentManager::~MultiFXChainElemtentManager()
{
    // Resets the shared pointer only if it points at this object, so destroying a separate
    // instance leaves the singleton alone.
    clearSingletonInstance();
}

MultiFXChainElement* MultiFXChainElemtentManager::createElementFromXml (const juce::XmlElement* element)
{
    auto* product = createFromXml (element);
    if (auto* e = dynamic_cast<MultiFXChainElement*> (product))
        return e;

    // With no product both casts give null, and deleting null does nothing.
    delete dynamic_cast<Object*> (product);
    return nullptr;
}

MultiFXChainElement* MultiFXChainElemtentManager::createElementFromMenuResult (int result)
{
    auto* product = createFromMenuResult (result);
    if (auto* e = dynamic_cast<MultiFXChainElement*> (product))
        return e;

    delete dynamic_cast<Object*> (product);
    return nullptr;
}

MultiFXChainElementFactory* MultiFXChainElemtentManager::getElementFactory (int index) const
{
    return dynamic_cast<MultiFXChainElementFactory*> (getFactory (index));
}
