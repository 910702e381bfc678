/*
 * Tests how help texts are parsed, merged and looked up. Each test writes help.txt files below a
 * common folder of its own, then attaches a product, which makes the DocTool singleton read them,
 * and queries the result. Files therefore have to be written before attach is called. The later
 * tests go on to component lookup and to the styled text for hover help.
 */
#include "TestDataFolders.h"
#include "TestProduct.h"

#include <Orbolib/frame/DocTool.h>

#include <gtest/gtest.h>

namespace
{
class DocToolTest : public ::testing::Test
{
protected:
    /** Writes the shared help file, the product's own one and any folder's, then attaches a new
        product, which reads them. */
    void writeHelp (const juce::String& relativeFolder, const juce::String& text)
    {
        auto folder =
            relativeFolder.isEmpty() ? folders.common : folders.common.getChildFile (relativeFolder);
        // In a helper, a failed ASSERT returns from the helper alone; the test that called it
        // carries on and then fails on the missing entries.
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile ("help.txt").replaceWithText (text));
    }

    DocTool& attach (const juce::String& productName = "Testprod")
    {
        // On a second call the new frame is built before the assignment destroys the old one, so
        // both exist for a moment.
        frame = std::make_unique<OrboFrame>();
        new TestProduct (*frame, false, productName);
        return *DocTool::getInstance();
    }

    // Declared before the frame so that it is destroyed after it: the folders outlast the frame
    // and its product.
    TestDataFolders folders;
    std::unique_ptr<OrboFrame> frame;
};
} // namespace

TEST_F (DocToolTest, headersGiveKeysTitlesAndTexts)
{
    // A header is #key/title, and the lines up to the next header form its text. Lines before the
    // first header are dropped, and an @ line inside an entry is plain text, not an include.
    writeHelp ("Testprod", "ignored before the first header\n"
                           "#gain/Gain amount\n"
                           "first line\n"
                           "@not an include\n"
                           "#solo\n"
                           "#empty/Nothing follows\n"
                           "#last/Last\n"
                           "end");
    auto& doc = attach();

    EXPECT_EQ (doc.getHelpTitle ("gain"), "Gain amount");
    EXPECT_EQ (doc.getHelpText ("gain"), "first line\n@not an include\n");
    // Without a slash the key doubles as the title.
    EXPECT_EQ (doc.getHelpTitle ("solo"), "solo");
    EXPECT_EQ (doc.getHelpText ("solo"), "");
    EXPECT_EQ (doc.getHelpText ("empty"), "");
    // The last line has no line break in the file but gains one in the text.
    EXPECT_EQ (doc.getHelpText ("last"), "end\n");
    EXPECT_EQ (doc.getKeys(), juce::StringArray ({"gain", "solo", "empty", "last"}));
    EXPECT_EQ (doc.getHelpTitle ("ignored before the first header"), "");
    EXPECT_EQ (doc.getHelpTitle ("missing"), "");
    EXPECT_EQ (doc.getHelpText ("missing"), "");

    const auto entry = doc.getEntry ("gain");
    // An entry remembers the full path of the file it came from.
    EXPECT_EQ (entry["source"].toString(),
               folders.common.getChildFile ("Testprod/help.txt").getFullPathName());
}

TEST_F (DocToolTest, parameterDisplayNamesComeFromHelpTitles)
{
    writeHelp ("Testprod", "#gain/Gain amount\n");
    attach();

    // Name and label differ on purpose: the help title is found through the label. The second
    // parameter has no help entry and falls back to its own name.
    SimpleParameter gain ("level", 0.0, 1.0, 0.0);
    gain.setLabel ("gain");
    EXPECT_EQ (gain.getDisplayName(), "Gain amount");

    SimpleParameter other ("other", 0.0, 1.0, 0.0);
    EXPECT_EQ (other.getDisplayName(), "other");
}

TEST_F (DocToolTest, optionsAreJsonOrVoid)
{
    // The third part of a header takes the rest of the line, so the slash inside "a/b" does not
    // split the JSON. Text that can't be parsed leaves the options void and the entry itself
    // usable.
    writeHelp ("Testprod", "#multi/Multi/{\"multi\": true, \"path\": \"a/b\"}\n#bad/Bad/{not json\n");
    auto& doc = attach();

    const auto multi = doc.getEntry ("multi");
    EXPECT_TRUE ((bool)multi["multi"]);
    EXPECT_EQ (multi["options"]["path"].toString(), "a/b");
    EXPECT_TRUE (doc.getEntry ("bad")["options"].isVoid());
}

TEST_F (DocToolTest, referencesExpandToTitles)
{
    // foo is a prefix of fooBar, so the longest matching key has to win. A run of several # signs
    // counts as one reference.
    writeHelp ("Testprod", "#key/Title\n"
                           "#foo/Foo\n"
                           "#fooBar/Foo bar\n"
                           "#refs/Refs\n"
                           "one #key, two ##key, three ###key, long #fooBar, short #foo.\n");
    auto& doc = attach();

    EXPECT_EQ (doc.getHelpText ("refs"), "one Title, two Title, three Title, long Foo bar, short Foo.\n");
    // No key matches the whole word, so fooBar is replaced and the remaining "Baz" stays attached.
    EXPECT_EQ (doc.expandReferences ("#fooBarBaz"), "Foo barBaz");
}

TEST_F (DocToolTest, productEntriesReplaceSharedOnesAndKeepTheirPlace)
{
    writeHelp ({}, "#common/Shared common\n#same/Shared\n");
    writeHelp ("Testprod", "#same/Own\n#own/Own only\n");
    auto& doc = attach();

    EXPECT_EQ (doc.getHelpTitle ("same"), "Own");
    EXPECT_EQ (doc.getHelpTitle ("common"), "Shared common");
    // The shared file is read first and gives common, same. The product's same replaces the second
    // entry in place, and own is added at the end.
    EXPECT_EQ (doc.getKeys(), juce::StringArray ({"common", "same", "own"}));
}

TEST_F (DocToolTest, includesAreReadOnceAndOnlyInsideTheCommonFolder)
{
    // The second line names the first include again, with spaces and a closing @, and must not be
    // read twice. The next three lead out of the common folder: directly, by way of a subfolder,
    // and with an absolute path.
    writeHelp ({}, "@shared/fx\n@ shared/fx @\n@../outside\n@shared/../../outside\n@" +
                       folders.root.getChildFile ("outside").getFullPathName() +
                       "\n@nested\n#shared/Shared\n");
    writeHelp ("shared/fx", "@shared/fx\n#fx/Effects\n");       // names itself: no loop
    writeHelp ("nested", "@shared/../inner\n#nested/Nested\n"); // ".." that stays inside is fine
    writeHelp ("inner", "#inner/Inner\n");
    // The outside file really exists, so the missing title shows that the include was refused
    // rather than not found.
    ASSERT_TRUE (folders.root.getChildFile ("outside").createDirectory());
    ASSERT_TRUE (folders.root.getChildFile ("outside/help.txt").replaceWithText ("#outside/Outside\n"));
    auto& doc = attach();

    EXPECT_EQ (doc.getHelpTitle ("fx"), "Effects");
    EXPECT_EQ (doc.getHelpTitle ("nested"), "Nested");
    EXPECT_EQ (doc.getHelpTitle ("inner"), "Inner");
    EXPECT_EQ (doc.getHelpTitle ("outside"), "");
    // Names are kept as written and in reading order, so "shared/../inner" is not shortened.
    EXPECT_EQ (doc.getIncludedNames(), juce::StringArray ({"shared/fx", "nested", "shared/../inner"}));
}

TEST_F (DocToolTest, aSecondProductReadsTheSharedIncludesAgain)
{
    writeHelp ({}, "@shared/fx\n");
    writeHelp ("shared/fx", "#fx/Effects\n");
    writeHelp ("Otherprod", "#other/Other\n");
    attach();

    // The record of files already read has to start afresh for each product; otherwise the shared
    // include would be skipped here and fx would be lost.
    auto& doc = attach ("Otherprod");
    EXPECT_EQ (doc.getHelpTitle ("fx"), "Effects");
    EXPECT_EQ (doc.getHelpTitle ("other"), "Other");
    EXPECT_EQ (doc.getIncludedNames(), juce::StringArray ("shared/fx"));
}

TEST_F (DocToolTest, helpComponentIsFoundUpTheParents)
{
    writeHelp ("Testprod", "#panel/Panel\nabout the panel\n");
    auto& doc = attach();

    juce::Component panel, middle, leaf;
    panel.setComponentID ("panel");
    middle.setComponentID ("unknown");
    panel.addChildComponent (middle);
    middle.addChildComponent (leaf);

    // With false the search passes middle, whose id has no entry, and reaches panel. With true it
    // stops at middle, the nearest component with an id.
    EXPECT_EQ (doc.findHelpComponent (&leaf, false), &panel);
    EXPECT_EQ (doc.findHelpComponent (&leaf, true), &middle);
    EXPECT_EQ (doc.getHelpEntry (&leaf)["title"].toString(), "Panel");
    // The leaf gets no text of its own even though getHelpEntry finds the panel's entry for it.
    EXPECT_EQ (doc.getHelpTextFor (&leaf), "");
    EXPECT_EQ (doc.getHelpTextFor (&panel), "about the panel\n");
    EXPECT_EQ (doc.findHelpComponent (&leaf, false)->getComponentID(), "panel");
}

TEST_F (DocToolTest, hoverHelpHasBoldTitleAndSubHeadings)
{
    writeHelp ("Testprod", "#panel/Panel\nfirst\n+ Details +\nsecond\n");
    auto& doc = attach();
    juce::Component panel;
    panel.setComponentID ("panel");

    const auto help = doc.createHelpText (&panel);
    // The plus signs around a heading are removed, a blank line is put before it, body lines are
    // indented by one space, and the final line break is dropped.
    EXPECT_EQ (help.getText(), "Panel\n first\n\nDetails\n second");

    bool foundHeading = false;
    for (int i = 0; i < help.getNumAttributes(); ++i)
    {
        const auto& attribute = help.getAttribute (i);
        // Trimmed because an attribute's range can include the spaces and line breaks around its
        // words.
        const auto text =
            help.getText().substring (attribute.range.getStart(), attribute.range.getEnd()).trim();
        if (text == "Panel")
            EXPECT_EQ (attribute.font, juce::Font (16.0f, juce::Font::bold));
        if (text == "Details")
        {
            foundHeading = true;
            EXPECT_EQ (attribute.font, juce::Font (14.0f, juce::Font::bold));
        }
        if (text == "first")
            EXPECT_EQ (attribute.font, juce::Font (12.0f));
    }
    // The font check sits behind an if, so without this flag a heading that lost its own attribute
    // would go unnoticed.
    EXPECT_TRUE (foundHeading);

    juce::Component nothing;
    EXPECT_TRUE (doc.createHelpText (&nothing).getText().isEmpty());
}
