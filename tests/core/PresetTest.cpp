/*
 * Checks that a preset is an independent copy of an XML element whose display name prefers one
 * attribute over another, and that applying a preset to a listener ends in its readXml when the
 * listener is also persistent. Two small listener types differ in whether they derive from
 * XmlAble, so the same applyPreset call shows both outcomes.
 */
#include "Orbolib/core/Preset.h"
#include "Orbolib/core/PresetListListener.h"
#include "Orbolib/core/XmlAble.h"

#include <gtest/gtest.h>

namespace
{
struct Reader : PresetListListener, XmlAble
{
    ORBO_XMLABLE (Reader)

public:
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager*) override
    {
        // The element is used unchecked, so applyPreset has to stop a null element before it gets
        // here.
        value = element->getStringAttribute ("value");
        flagsRead = xmlFlags;
    }
    void writeXml (juce::XmlElement*, int) override {}

    juce::String value;
    int flagsRead = -1;
};

struct NotPersistent : PresetListListener
{
};
} // namespace

TEST (Preset, isACopyOfTheElementNamedByPresetNameBeforeName)
{
    juce::XmlElement element ("audioitem");
    element.setAttribute ("name", "kick");
    element.createNewChildElement ("child");

    Preset preset (element);
    EXPECT_EQ (preset.getTagName(), "audioitem");
    EXPECT_EQ (preset.getNumChildElements(), 1);
    EXPECT_EQ (preset.getName(), "kick");

    preset.setAttribute ("presetName", "my kick");
    EXPECT_EQ (preset.getName(), "my kick");

    // setName writes the plain name attribute, so while presetName is set getName does not follow
    // it: name becomes "renamed", getName still gives "my kick".
    preset.setName ("renamed");
    EXPECT_EQ (preset.getStringAttribute ("name"), "renamed");
    EXPECT_EQ (preset.getName(), "my kick");
    EXPECT_EQ (element.getStringAttribute ("name"), "kick") << "the preset owns a copy";

    EXPECT_EQ (Preset (juce::XmlElement ("x")).getName(), "");
}

TEST (PresetListListener, aPersistentListenerReadsThePresetWithItsFlags)
{
    juce::XmlElement element ("reader");
    element.setAttribute ("value", "v");

    Reader reader;
    EXPECT_TRUE (reader.wantsPresets());
    reader.applyPreset (nullptr, &element, nullptr, 1);
    EXPECT_EQ (reader.value, "v");
    EXPECT_EQ (reader.flagsRead, 1);

    reader.applyPreset (nullptr, nullptr, nullptr, 1); // nothing to read

    NotPersistent other;
    other.applyPreset (nullptr, &element, nullptr, 1); // nothing happens
}
