/*
 * Checks how the view state is stored in XML and read back: which attributes are written for which
 * kind of save, and what a read does with missing, broken or extreme values. The state lives in a
 * child element of the parent it is given, so the tests pass parents to both calls. The rule
 * behind the read tests is that a value which cannot be used leaves the current one alone, while a
 * finite size out of range is cut to the nearest limit.
 */
#include "../TestHelpers.h"

#include "instrument/VornGUIState.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Returns the parent and not the state element, because loading looks for its child by name. The
// check is an EXPECT since gtest's ASSERT macros need a function that returns void.
std::unique_ptr<juce::XmlElement> stateIn (const juce::String& attributes)
{
    auto parent = juce::parseXML ("<parent><vornguistate " + attributes + "/></parent>");
    EXPECT_NE (parent, nullptr) << attributes;
    return parent;
}
} // namespace

TEST (VornGUIState, ANewStateWritesItsDefaultsInOrderForHostStateOnly)
{
    VornGUIState state;
    juce::XmlElement parent ("parent");
    state.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildByName ("vornguistate");
    ASSERT_NE (element, nullptr);

    // The order is compared too, so moving a write in the code changes this result even if all
    // values stay right.
    EXPECT_EQ (attributeNames (*element),
               juce::StringArray ({"type", "id", "browserVisible", "bussesVisible", "browserWidth",
                                   "rightColWidth", "bussesHeight", "waveViewHeight"}));
    EXPECT_EQ (element->getStringAttribute ("type"), "vornguistate");
    EXPECT_EQ (element->getStringAttribute ("id"), state.getId().toString());
    EXPECT_EQ (element->getStringAttribute ("browserVisible"), "1");
    EXPECT_EQ (element->getStringAttribute ("bussesVisible"), "1");
    EXPECT_EQ (element->getStringAttribute ("browserWidth"), "350");
    EXPECT_EQ (element->getStringAttribute ("rightColWidth"), "350");
    EXPECT_EQ (element->getStringAttribute ("bussesHeight"), "200");
    EXPECT_EQ (element->getStringAttribute ("waveViewHeight"), "180");

    // For these saves the element is still there but carries nothing beyond its type and id, so
    // loading a preset does not rearrange the user's view.
    for (const int flags : {XmlFlags::preset, XmlFlags::productPreset, XmlFlags::duplicate})
    {
        juce::XmlElement other ("parent");
        state.addToXml (&other, flags);
        auto* bare = other.getChildByName ("vornguistate");
        ASSERT_NE (bare, nullptr) << flags;
        EXPECT_EQ (attributeNames (*bare), juce::StringArray ({"type", "id"})) << flags;
    }
}

TEST (VornGUIState, ReadingKeepsMissingAndNonFiniteValues)
{
    // The attributes go into the element as they stand; the fields after them are the values
    // expected once the read is done. In the non-finite case 1e99999999999 is too large for a
    // double and has to be treated like the written inf. In the last case 1e300 is finite, so it
    // is cut to 16384, and -5 becomes 0.
    struct Case
    {
        const char* name;
        const char* attributes;
        bool browserVisible, bussesVisible;
        double browserWidth, bussesHeight, rightColWidth, waveViewHeight;
    };

    // Before each read: every value differs from the defaults.
    const Case cases[] = {
        {"everything",
         "browserVisible='1' bussesVisible='0' browserWidth='410' bussesHeight='250.5' "
         "rightColWidth='300' waveViewHeight='90'",
         true, false, 410.0, 250.5, 300.0, 90.0},
        {"nothing", "", false, false, 111.0, 222.0, 333.0, 44.0},
        {"without bussesHeight",
         "browserVisible='0' bussesVisible='1' browserWidth='1' rightColWidth='2' "
         "waveViewHeight='3'",
         false, true, 1.0, 222.0, 2.0, 3.0},
        {"non-finite sizes",
         "browserWidth='nan' bussesHeight='inf' rightColWidth='-inf' waveViewHeight='1e99999999999'", false,
         false, 111.0, 222.0, 333.0, 44.0},
        {"sizes beyond what a view shows are cut", "browserWidth='1e300' bussesHeight='-5'", false, false,
         16384.0, 0.0, 333.0, 44.0},
    };

    for (const auto& c : cases)
    {
        VornGUIState state;
        // A read that fell back to defaults instead of keeping the value would show at once: a
        // missing browserWidth would give 350, not 111. The sizes all differ, so mixed up fields
        // show as well.
        state.browserVisible = false;
        state.bussesVisible = false;
        state.browserWidth = 111.0;
        state.bussesHeight = 222.0;
        state.rightColWidth = 333.0;
        state.waveViewHeight = 44.0;
        const auto id = state.getId();

        auto parent = stateIn (c.attributes);
        state.loadFromXml (parent.get(), XmlFlags::fullState, nullptr);

        EXPECT_EQ (state.browserVisible, c.browserVisible) << c.name;
        EXPECT_EQ (state.bussesVisible, c.bussesVisible) << c.name;
        EXPECT_EQ (state.browserWidth, c.browserWidth) << c.name;
        EXPECT_EQ (state.bussesHeight, c.bussesHeight) << c.name;
        EXPECT_EQ (state.rightColWidth, c.rightColWidth) << c.name;
        EXPECT_EQ (state.waveViewHeight, c.waveViewHeight) << c.name;
        EXPECT_EQ (state.getId(), id) << c.name << ": no id keeps the current one";
        // The load is given fullState, and that must not stay behind as the state's own flag when
        // it returns.
        EXPECT_EQ (state.getFlags(), XmlFlags::idle) << c.name;
    }
}

TEST (VornGUIState, AStateRoundTripsThroughHostStateAndAMissingElementChangesNothing)
{
    VornGUIState source;
    source.browserVisible = false;
    source.browserWidth = 412.25;
    source.waveViewHeight = 77.0;
    juce::XmlElement parent ("parent");
    source.addToXml (&parent, XmlFlags::fullState);

    VornGUIState target;
    target.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    // Here the XML carries an id, so the target takes it over.
    EXPECT_EQ (target.getId(), source.getId());
    EXPECT_FALSE (target.browserVisible);
    // Not changed in the source, so it travels as its default.
    EXPECT_TRUE (target.bussesVisible);
    // Exact comparison is fine: 412.25 has an exact binary form, so any difference would come from
    // the text.
    EXPECT_EQ (target.browserWidth, 412.25);
    EXPECT_EQ (target.waveViewHeight, 77.0);

    juce::XmlElement empty ("parent");
    // A parent without the element and no parent at all are both accepted, and the values from the
    // first load have to survive both calls.
    target.loadFromXml (&empty, XmlFlags::fullState, nullptr);
    target.loadFromXml (nullptr, XmlFlags::fullState, nullptr);
    EXPECT_EQ (target.browserWidth, 412.25);
    EXPECT_FALSE (target.browserVisible);
}
