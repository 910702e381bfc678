#pragma once

#include "NamableObject.h"

#include <juce_core/juce_core.h>

class TaggedItemBase;

/**
    A piece of the XML state: the element itself is the preset's content.

    juce::XmlElement has no virtual destructor, so a Preset is never deleted through an
    XmlElement pointer and never put into an element tree (which would delete it that way);
    copy it into a tree instead.
*/
class Preset : public juce::XmlElement, public NamableObject
{
public:
    /** A copy of the file's root element, read through the guarded reader. A missing file or one
        that does not parse (or that the reader refuses) leaves an empty element tagged "tmp" and
        a load error. The file is kept in every case. */
    explicit Preset (const juce::File& file);

    /** A preset made in memory from a copy of the element. */
    explicit Preset (const juce::XmlElement& element);

    /** A new element "preset" with "type" and "version". */
    Preset (const juce::String& type, double version);

    /** The root element of the item's file; an element tagged with the item's type (or "tmp" when
        that is no valid tag) and a load error when the file does not parse. */
    explicit Preset (TaggedItemBase& item);

    /** A copy of the other's element only: the file stays empty. */
    Preset (const Preset& other);

    ~Preset() override;

    Preset& operator= (const Preset&) = delete;

    /** The "presetName" attribute when present, else "name". */
    juce::String getName() const override;

    /** Sets the "name" attribute. */
    void setName (const juce::String& newName) override;

    /** Whether both hold the same state, top-level names aside (see compareXml). */
    virtual bool equals (const Preset& other) const;
    virtual bool differs (const Preset& other) const { return !equals (other); }

    const juce::File& getFile() const { return file; }
    void setFile (const juce::File& newFile) { file = newFile; }

    /** The "type" found in the file, or the type given at construction. */
    const juce::String& getType() const { return type; }

    /** Why reading the file failed; empty when the preset holds what was asked for. */
    const juce::String& getLoadError() const { return loadError; }
    bool failedToLoad() const { return loadError.isNotEmpty(); }

    /** The element part, for code that takes an XmlElement. */
    const juce::XmlElement& getElement() const { return *this; }

private:
    bool readFrom (const juce::File& source);

    juce::File file;
    juce::String type;
    juce::String loadError;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Preset)
};
