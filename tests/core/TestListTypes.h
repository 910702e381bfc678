#pragma once

#include "Orbolib/core/DeferredDeletable.h"
#include "Orbolib/core/NamableObject.h"
#include "Orbolib/core/XmlAbleList.h"
#include "Orbolib/core/XmlAbleListItem.h"

// A persistent list item that records what its list tells it.
class TestItem : public XmlAbleListItem, public SimpleNamableObject, public DeferredDeletable
{
    ORBO_XMLABLE (TestItem)

public:
    explicit TestItem (const juce::String& itemName = {}) { setName (itemName); }

    void readXml (const juce::XmlElement* e, int f, juce::UndoManager*) override
    {
        flagsRead = f;
        setName (e->getStringAttribute ("name", getName()));
    }

    void writeXml (juce::XmlElement* e, int) override { e->setAttribute ("name", getName()); }

    void listChanged (List*) override { ++listChangedCalls; }
    void trashed() override { ++trashedCalls; }
    void willBeTrashed (juce::UndoManager*) override { ++willBeTrashedCalls; }
    void listWillChange (List* newList, juce::UndoManager*) override { listWillChangeTargets.add (newList); }
    bool isRemovable() override { return removable; }

    int flagsRead = -1;
    int listChangedCalls = 0;
    int trashedCalls = 0;
    int willBeTrashedCalls = 0;
    juce::Array<List*> listWillChangeTargets;
    bool removable = true;
};

// Makes a TestItem for no element or a "testitem" element, nothing for any other tag.
class TestList : public XmlAbleList<TestItem>
{
    ORBO_XMLABLE (TestList)

public:
    TestItem* createNewItem (const juce::XmlElement* e) override
    {
        if (e != nullptr && !e->hasTagName ("testitem"))
            return nullptr;

        return new TestItem ("new");
    }

    using XmlAbleList<TestItem>::restoreSelection;
};

/** The names of a list's items, in order, separated by spaces. */
inline juce::String namesOf (const ListReadInterface& list)
{
    juce::StringArray names;
    for (auto* item : list.getAllItems())
        names.add (item != nullptr ? item->getName() : "null");
    return names.joinIntoString (" ");
}

/** Appends a new item to the list without an undo manager. */
inline TestItem* addTestItem (List& list, const juce::String& itemName)
{
    auto* item = new TestItem (itemName);
    item->moveToList (&list, -1, nullptr);
    return item;
}
