#pragma once

#include "NamableObject.h"

#include <juce_core/juce_core.h>

/**
    A piece of the XML state: the element itself is the preset's content.

    juce::XmlElement has no virtual destructor, so a Preset is never deleted through an
    XmlElement pointer and never put into an element tree (which would delete it that way);
    copy it into a tree instead.
*/
class Preset : public juce::XmlElement, public NamableObject
{
public:
    /** A preset made in memory from a copy of the element. */
    explicit Preset (const juce::XmlElement& element);
    ~Preset() override;

    /** The "presetName" attribute when present, else "name". */
    juce::String getName() const override;

    /** Sets the "name" attribute. */
    void setName (const juce::String& newName) override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Preset)
};
