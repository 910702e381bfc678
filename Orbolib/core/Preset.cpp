/*
 * Fills a preset's own XML element from a file, another element or a type and version, and
 * compares two such elements. The constructors that take a file or an item go through readFrom(),
 * which replaces the element on success; on failure it leaves the tag the constructor chose and
 * sets the load error. A caller must therefore ask failedToLoad() before it uses the content.
 */
#include "Preset.h"
#include "GuardedReader.h"
#include "TaggedItemBase.h"
#include "XmlElementFunctions.h"

Preset::Preset (const juce::File& f)
    : juce::XmlElement ("tmp")
    , file (f)
{
    if (readFrom (f))
        type = getStringAttribute ("type");
}

Preset::Preset (const juce::XmlElement& element)
    : juce::XmlElement (element)
{
}

Preset::Preset (const juce::String& t, double version)
    : juce::XmlElement ("preset")
    , type (t)
{
    setAttribute ("type", t);
    setAttribute ("version", version);
}

Preset::Preset (TaggedItemBase& item)
    : juce::XmlElement (juce::XmlElement::isValidXmlName (item.getType()) ? item.getType()
                                                                          : juce::String ("tmp"))
{
    const auto itemFile = item.getFile();

    // The file is kept only when it was read, unlike in the constructor that takes a file.
    if (readFrom (itemFile))
        file = itemFile;
}

Preset::Preset (const Preset& other)
    : juce::XmlElement (other)
{
}

Preset::~Preset() = default;

bool Preset::readFrom (const juce::File& source)
{
    juce::String reason = "the file does not exist";
    std::unique_ptr<juce::XmlElement> root;

    if (source.existsAsFile())
    {
        root = GuardedReader::parseXml (source, &reason);
        // The reader can fail without giving a reason, and the load error still needs a text.
        if (root == nullptr && reason.isEmpty())
            reason = "not an XML document";
    }

    if (root == nullptr)
    {
        loadError = "could not read: " + source.getFullPathName() + " (" + reason + ")";
        return false;
    }

    juce::XmlElement::operator= (std::move (*root));
    return true;
}

juce::String Preset::getName() const
{
    if (hasAttribute ("presetName"))
        return getStringAttribute ("presetName");

    return getStringAttribute ("name");
}

void Preset::setName (const juce::String& newName)
{
    setAttribute ("name", newName);
}

bool Preset::equals (const Preset& other) const
{
    // A file saved from a preset carries "presetName" while the live state never does, so both
    // names are left out; otherwise a state would never equal the file it was saved to.
    juce::XmlElement a (other), b (*this);

    // Works on the copies, so neither preset loses its names; names on child elements still count.
    for (auto* e : {&a, &b})
    {
        e->removeAttribute ("name");
        e->removeAttribute ("presetName");
    }

    return compareXml (a, b);
}
