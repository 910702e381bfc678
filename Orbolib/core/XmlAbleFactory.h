#pragma once

#include "NamableObject.h"
#include "XmlAble.h"

class XmlAbleFactory;

/** An object a factory made; it remembers its factory weakly. */
class XmlAbleFactoryProduct : public virtual XmlAble, public virtual NamableObject
{
public:
    /** The factory's icon, or "star" when the factory is gone or was never set. */
    virtual juce::String getIconName() const;
    ~XmlAbleFactoryProduct() override;

    /** The factory that made this object, or null. */
    XmlAbleFactory* getFactory() const;
    void setFactory (XmlAbleFactory* factory);

private:
    juce::WeakReference<XmlAbleFactory> factory;
};

/** Knows one kind of object: whether an element describes it, its menu entry, how to make one. */
class XmlAbleFactory : public virtual NamedObject
{
public:
    explicit XmlAbleFactory (const juce::String& name) : factoryName (name) {}
    ~XmlAbleFactory() override;

    juce::String getName() const override { return factoryName; }

    /** Does this factory make the object the element describes. */
    virtual bool canCreate (const juce::XmlElement* element) = 0;
    virtual juce::String getMenuName() const { return getName(); }
    /** Whether the factory appears in menus built with these menu flags. */
    virtual bool isAvailable (int menuFlags) { juce::ignoreUnused (menuFlags); return true; }
    virtual XmlAbleFactoryProduct* createInstance (const juce::XmlElement* element) = 0;

    /** Makes a product and tells it its factory; a menu-made product without a name takes the menu name. */
    virtual XmlAbleFactoryProduct* create (const juce::XmlElement* element);
    virtual juce::String getIconName() const { return "star"; }

private:
    juce::String factoryName;
    JUCE_DECLARE_WEAK_REFERENCEABLE (XmlAbleFactory)
};

/** A factory of objects whose declaring class is T: it accepts elements with T's tag. */
template <class T>
class XmlAbleFactoryT : public XmlAbleFactory
{
public:
    using XmlAbleFactory::XmlAbleFactory;

    bool canCreate (const juce::XmlElement* element) override
    {
        return element != nullptr && element->getTagName().equalsIgnoreCase (T::getXmlClassName());
    }
};
