/*
 * Checks the lookup of texts by section and key in a process-wide table, including the marker
 * shown for a failed lookup and the filling of placeholders written between dollar signs. The
 * fixture installs a small table before each of its tests and clears it afterwards.
 */
#include "Orbolib/core/Translate.h"

#include <gtest/gtest.h>

namespace
{
// The table is process-wide: every test leaves it empty.
struct TranslateFixture : ::testing::Test
{
    TranslateFixture()
    {
        auto* section = new juce::DynamicObject();
        section->setProperty ("14", "Switches the unit on and off.");
        section->setProperty ("greeting", "Hello $name$, $name$ has $count$ pads.");
        // An entry that exists but is not a text; looking it up gives the same marker as a missing
        // key.
        section->setProperty ("nested", juce::var (new juce::DynamicObject()));

        auto* root = new juce::DynamicObject();
        root->setProperty ("frame", juce::var (section));
        Translate::getInstance()->setTable (juce::var (root));
    }

    ~TranslateFixture() override { Translate::getInstance()->setTable ({}); }
};
} // namespace

TEST (Translate, missingEntriesShowSectionAndKey)
{
    // Runs without the fixture and so relies on an empty table; one left behind by another test
    // could change the result.
    EXPECT_EQ (Translate::translate ("x", "14"), "!! x.14 !!");
    EXPECT_EQ (Translate::translate ("", ""), "!! . !!");
}

TEST_F (TranslateFixture, entriesAreFoundByNameOrNumber)
{
    EXPECT_EQ (Translate::translate ("frame", "14"), "Switches the unit on and off.");
    EXPECT_EQ (Translate::translate ("frame", "15"), "!! frame.15 !!");
    EXPECT_EQ (Translate::translate ("other", "14"), "!! other.14 !!");
    EXPECT_EQ (Translate::translate ("frame", "nested"), "!! frame.nested !!");
}

TEST_F (TranslateFixture, placeholdersAreFilled)
{
    juce::StringPairArray values;
    values.set ("name", "Ann");
    values.set ("count", "16");

    EXPECT_EQ (Translate::translate ("frame", "greeting", values), "Hello Ann, Ann has 16 pads.");
    EXPECT_EQ (Translate::translate ("frame", "greeting"), "Hello $name$, $name$ has $count$ pads.");
}
