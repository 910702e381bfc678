/*
 * Ties each product to the factory that made it: create() calls createInstance, records this
 * factory in the result, and getIconName() later asks that factory for the icon.
 */
#include "XmlAbleFactory.h"

XmlAbleFactoryProduct::~XmlAbleFactoryProduct() = default;

juce::String XmlAbleFactoryProduct::getIconName() const
{
    if (auto* f = factory.get())
        return f->getIconName();

    return "star";
}

XmlAbleFactory* XmlAbleFactoryProduct::getFactory() const
{
    return factory.get();
}

void XmlAbleFactoryProduct::setFactory (XmlAbleFactory* f)
{
    factory = f;
}

XmlAbleFactory::~XmlAbleFactory() = default;

XmlAbleFactoryProduct* XmlAbleFactory::create (const juce::XmlElement* element)
{
    auto* product = createInstance (element);
    if (product == nullptr)
        return nullptr;

    product->setFactory (this);

    // With an element given, an empty name stays empty.
    if (element == nullptr && product->getName().isEmpty())
        product->setName (getMenuName());

    return product;
}
