#include "AudioItemTestTypes.h"
#include "PresetTestTypes.h"

// An item list listening to a preset list must never lose its items to a preset that is not one.
TEST_F (PresetListFixture, listeningItemListKeepsItsItems)
{
    TestAudioItemList items;
    addAudioItem (items, "kick");
    addAudioItem (items, "snare");

    TestPresetList list ("testaudioitemlist", "pads");
    list.addListener (&items);

    const auto broken = writeFile (folders.user.getChildFile ("pads/broken.xml"),
                                   "<testaudioitemlist type=\"testaudioitemlist\"><audioitem>");
    const auto deep = writeFile (folders.user.getChildFile ("pads/deep.xml"), deeplyNestedXml (100000));

    for (const auto& file : { broken, deep })
    {
        alerts.messages.clear();
        EXPECT_EQ (nullptr, list.applyPreset (list.loadPresetFile (file), nullptr, 1));
        EXPECT_FALSE (PresetListBase::UndoablePresetChange (list, file).perform());
        EXPECT_EQ (juce::String ("kick snare"), namesIn (items.getTypedItems()));
        ASSERT_EQ (2, alerts.messages.size());
        EXPECT_TRUE (alerts.messages[0].contains (file.getFullPathName())) << alerts.messages[0];
    }

    // The state of a list without source or preset holds only "snapshots": read back at a state
    // restore, or by the undo of a file load, it applies nothing.
    juce::XmlElement parent ("state");
    list.addToXml (&parent, 0);
    list.loadFromXml (&parent, 0, nullptr);
    EXPECT_EQ (juce::String ("kick snare"), namesIn (items.getTypedItems()));

    const auto good = writeFile (folders.user.getChildFile ("pads/good.xml"),
                                 "<testaudioitemlist type=\"testaudioitemlist\"><audioitem name=\"hat\"/>"
                                 "</testaudioitemlist>");
    OrboHistory history;
    history.beginNewTransaction ("change preset");
    history.perform (new PresetListBase::UndoablePresetChange (list, good));
    EXPECT_EQ (1, items.size());
    history.undoLast();
    EXPECT_EQ (1, items.size());
}
