#include "SimpleTaggedItem.h"

SimpleTaggedItem::SimpleTaggedItem (const juce::File& f, const juce::String& t, const juce::String& itemName)
    : type (t)
    , file (f)
{
    setName (itemName);
}

SimpleTaggedItem::~SimpleTaggedItem() = default;

std::unique_ptr<TaggedItemBase> SimpleTaggedItem::createCopy()
{
    return std::make_unique<SimpleTaggedItem> (file, type, getName());
}
