#pragma once

#include "NamableObject.h"
#include "TaggedItemBase.h"

/** A tagged item that stores its file, type and name itself. */
class SimpleTaggedItem : public TaggedItemBase, public SimpleNamableObject
{
public:
    SimpleTaggedItem (const juce::File& file, const juce::String& type, const juce::String& name);
    ~SimpleTaggedItem() override;

    juce::String getIconName() const override { return "star"; }
    juce::String getType() override { return type; }
    juce::File getFile() override { return file; }
    std::unique_ptr<TaggedItemBase> createCopy() override;

private:
    juce::String type;
    juce::File file;
};
