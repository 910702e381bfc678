#pragma once

#include "XmlAbleFactory.h"

#include <functional>

/**
    The factories of one family, filed under named groups that become submenus. The manager owns
    its factories; menu ids are stable: the factory at position k has the id first id + 1 + k.
*/
class XmlAbleFactoryManager : public juce::DeletedAtShutdown
{
public:
    XmlAbleFactoryManager() = default;
    ~XmlAbleFactoryManager() override;

    /** Takes ownership; a factory can sit in several groups and is still deleted once. */
    void registerFactory (XmlAbleFactory* factory, const juce::String& groupName);

    /** Adds the available factories, in submenus when there are two or more groups. */
    void addToMenu (juce::PopupMenu& menu, int firstId, int menuFlags);

    /** Shows the factory menu (through menuHook when set) and creates what the user chose, or null. */
    XmlAbleFactoryProduct* chooseAndCreate (int menuFlags);

    /** Answers the factory menu instead of the screen; tests never run a modal loop. */
    static std::function<int (juce::PopupMenu&)> menuHook;

    /** Turns a result of a menu built with first id 1 into a new product: result k + 2 is factory k. */
    XmlAbleFactoryProduct* createFromMenuResult (int result);

    /** The factory registered last that accepts the element creates it; null when none does. */
    XmlAbleFactoryProduct* createFromXml (const juce::XmlElement* element);

    int getNumFactories() const { return factories.size(); }
    XmlAbleFactory* getFactory (int index) const { return factories[index]; }

    /** The groups in the order they were first named, and their factories. */
    int getNumGroups() const { return groups.size(); }
    juce::String getGroupName (int index) const { return groups[index] != nullptr ? groups[index]->name : juce::String(); }
    int getGroupSize (int index) const { return groups[index] != nullptr ? groups[index]->factories.size() : 0; }

private:
    struct Group
    {
        juce::String name;
        juce::Array<XmlAbleFactory*> factories;
    };

    void addItem (juce::PopupMenu& menu, XmlAbleFactory& factory, int firstId);

    juce::OwnedArray<Group> groups;
    juce::Array<XmlAbleFactory*> factories;

    JUCE_DECLARE_NON_COPYABLE (XmlAbleFactoryManager)
};

/** The typed layer: products come back as T, and one process-wide instance is made on first use. */
template <class T>
class XmlAbleFactoryManagerT : public XmlAbleFactoryManager
{
public:
    ~XmlAbleFactoryManagerT() override
    {
        const juce::SpinLock::ScopedLockType sl (instanceLock());
        if (instance() == this)
            instance() = nullptr;
    }

    static XmlAbleFactoryManagerT& getInstance()
    {
        const juce::SpinLock::ScopedLockType sl (instanceLock());
        if (instance() == nullptr)
            instance() = new XmlAbleFactoryManagerT();
        return *instance();
    }

    T* createTypedFromXml (const juce::XmlElement* element)
    {
        return dynamic_cast<T*> (createFromXml (element));
    }

private:
    static XmlAbleFactoryManagerT*& instance()
    {
        static XmlAbleFactoryManagerT* i = nullptr;
        return i;
    }

    static juce::SpinLock& instanceLock()
    {
        static juce::SpinLock l;
        return l;
    }
};
