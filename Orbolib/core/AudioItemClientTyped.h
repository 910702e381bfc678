#pragma once

#include "AudioItem.h"
#include "AudioItemClient.h"

#include <type_traits>

/**
    A reference to an item of type T with its own XML face: a bare element tagged T's class name
    plus "client" ("busclient" for a Bus), without "type" or "id", holding the item's element.
*/
template <class T> class AudioItemClientTyped : public AudioItemClient
{
    static_assert (std::is_base_of_v<AudioItem, T>, "a typed reference refers to items");

public:
    AudioItemClientTyped (AudioItemList& itemList, AudioItem* ownerItem)
        : AudioItemClient (itemList, ownerItem)
    {
        itemChanged();
    }

    ~AudioItemClientTyped() override = default;

    void addToXml (juce::XmlElement* parent, int xmlFlags) override
    {
        if (parent == nullptr)
            return;

        auto element = createXml();
        writeXml (element.get(), xmlFlags);
        parent->addChildElement (element.release());
    }

    /** Reads the own element when the parent has it; the id and the flags member stay untouched. */
    void loadFromXml (const juce::XmlElement* parent, int xmlFlags, juce::UndoManager* undoManager) override
    {
        if (auto* element = findXml (parent))
            readXml (element, xmlFlags, undoManager);
    }

    std::unique_ptr<juce::XmlElement> createXml() override
    {
        return std::make_unique<juce::XmlElement> (getTagName());
    }

    juce::String getTagName() const override
    {
        return (getPrefix() + getItemTagName() + "client").toLowerCase();
    }

    juce::XmlElement* findXml (const juce::XmlElement* parent) const override
    {
        return parent != nullptr ? parent->getChildByName (getTagName()) : nullptr;
    }

    /** The child named after T, not simply the first child. */
    const juce::XmlElement* getItemElement (const juce::XmlElement& element) const override
    {
        return element.getChildByName (getItemTagName());
    }

    /** Lets the referenced item read its element from the own element in the parent, in place. */
    virtual void readItemInPlace (const juce::XmlElement* parent, int xmlFlags,
                                  juce::UndoManager* undoManager)
    {
        auto* i = getItem();
        auto* element = findXml (parent);
        if (i == nullptr || element == nullptr)
            return;

        if (auto* itemElement = getItemElement (*element))
            i->readXml (itemElement, xmlFlags, undoManager);
    }

    void itemChanged() override { typedItem = dynamic_cast<T*> (getItem()); }

    /** The item as T, or null when there is none or it is of another type. */
    T* getTypedItem() const { return getItem() != nullptr ? typedItem : nullptr; }

private:
    static juce::String getItemTagName() { return T::getXmlClassName().toLowerCase(); }

    T* typedItem = nullptr;
};
