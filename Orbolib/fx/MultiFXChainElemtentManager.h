#pragma once

#include "MultiFXChainElement.h"

#include "Orbolib/core/XmlAbleFactoryManager.h"

/**
    The process-wide registry of effect factories, grouped by category. Chains create their
    elements only through it: from stored XML by "typename", and from the add menu filtered by the
    chain's flags. Registration runs once, at start-up, on the message thread.
*/
class MultiFXChainElemtentManager : public XmlAbleFactoryManagerT<MultiFXChainElement>
{
public:
    /** Only the singleton and tests make one; the product uses getInstance. */
    MultiFXChainElemtentManager() = default;
    ~MultiFXChainElemtentManager() override;

    // The instance pointer is atomic and made under the singleton's mutex, so any thread may ask.
    JUCE_DECLARE_SINGLETON (MultiFXChainElemtentManager, false)

    /** An element made from the element's "typename" by the factory registered last for it, or null. */
    MultiFXChainElement* createElementFromXml (const juce::XmlElement* element);

    /** An element from a result of a menu built by addToMenu with first id 1, or null. */
    MultiFXChainElement* createElementFromMenuResult (int result);

    /** The factory that made the element, when it is one of this registry's. */
    MultiFXChainElementFactory* getElementFactory (int index) const;

    /** The registered factory of this type, registered under the group on the first call. */
    template <class FactoryType> FactoryType* registerOnce (const juce::String& group)
    {
        for (int i = 0; i < getNumFactories(); ++i)
            if (auto* existing = dynamic_cast<FactoryType*> (getFactory (i)))
                return existing;

        auto* made = new FactoryType();
        registerFactory (made, group);
        return made;
    }

private:
    JUCE_DECLARE_NON_COPYABLE (MultiFXChainElemtentManager)
};
