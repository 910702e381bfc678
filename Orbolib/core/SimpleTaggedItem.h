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

protected:
    // For entries that learn their file and type later (a database row read on first use).
    void setFile (const juce::File& newFile) { file = newFile; }
    void setType (const juce::String& newType) { type = newType; }

private:
    juce::String type;
    juce::File file;
};
