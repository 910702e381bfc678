#include "HostileXml.h"
#include "PresetTestTypes.h"

#include <Orbolib/core/GuardedReader.h>
#include <Orbolib/core/SimpleTaggedItem.h>

namespace
{
class PresetFileTest : public ::testing::Test
{
protected:
    TestDataFolders folders;
};
} // namespace

TEST_F (PresetFileTest, constructorsFromFiles)
{
    const auto good = writeFile (folders.user.getChildFile ("good.xml"),
                                 R"(<thing type="Sound" presetName="P" v="1"><child/></thing>)");
    const auto broken =
        writeFile (folders.user.getChildFile ("broken.xml"), "<thing type=\"Sound\"><oops></thing>");
    const auto deep = writeFile (folders.user.getChildFile ("deep.xml"), deeplyNested ("Sound", 100000));
    const auto missing = folders.user.getChildFile ("missing.xml");

    struct Case
    {
        juce::File file;
        const char* tag;
        const char* type;
        bool failed;
    };

    const Case cases[] = {{good, "thing", "Sound", false},
                          {broken, "tmp", "", true},
                          {deep, "tmp", "", true},
                          {missing, "tmp", "", true},
                          {folders.user, "tmp", "", true}};

    for (const auto& c : cases)
    {
        Preset preset (c.file);
        EXPECT_EQ (juce::String (c.tag), preset.getTagName()) << c.file.getFileName();
        EXPECT_EQ (juce::String (c.type), preset.getType()) << c.file.getFileName();
        EXPECT_EQ (c.failed, preset.failedToLoad()) << c.file.getFileName();
        EXPECT_EQ (c.file, preset.getFile()) << c.file.getFileName();
        if (c.failed)
            EXPECT_EQ (0, preset.getNumAttributes() + preset.getNumChildElements());
    }

    Preset fromGood (good);
    EXPECT_EQ (juce::String ("P"), fromGood.getName());
    EXPECT_EQ (1, fromGood.getNumChildElements());
}

TEST_F (PresetFileTest, hostileFilesAreRefusedWithTheirReasonNotAStackOverflow)
{
    for (const auto& c : hostileXmlDocuments ("<presettarget type=\"presettarget\">", "</presettarget>"))
    {
        const auto file = writeFile (folders.user.getChildFile (juce::String (c.name) + ".xml"), c.text);

        // The menu reads the outer element only, which most of these pass; the preset reads all.
        const bool doctype = juce::String (c.errorPart) == "DOCTYPE";
        EXPECT_EQ (GuardedReader::parseXml (file, nullptr, true) != nullptr, ! doctype) << c.name;

        Preset preset (file);
        EXPECT_EQ (preset.failedToLoad(), ! c.accepted) << c.name;

        if (c.accepted)
        {
            EXPECT_EQ (preset.getType(), "presettarget");
            EXPECT_EQ (preset.getNumChildElements(), 1);
        }
        else
        {
            EXPECT_TRUE (preset.getLoadError().contains (file.getFullPathName())) << preset.getLoadError();
            EXPECT_TRUE (preset.getLoadError().contains (c.errorPart)) << preset.getLoadError();
            EXPECT_EQ (0, preset.getNumAttributes() + preset.getNumChildElements()) << c.name;
        }
    }
}

TEST_F (PresetFileTest, otherConstructorsAndNames)
{
    Preset typed ("sound", 1.8);
    EXPECT_EQ (juce::String ("preset"), typed.getTagName());
    EXPECT_EQ (juce::String ("sound"), typed.getStringAttribute ("type"));
    EXPECT_EQ (1.8, typed.getDoubleAttribute ("version"));
    EXPECT_EQ (juce::String ("sound"), typed.getType());

    typed.setName ("n");
    EXPECT_EQ (juce::String ("n"), typed.getName());
    typed.setAttribute ("presetName", "pn");
    EXPECT_EQ (juce::String ("pn"), typed.getName());
    EXPECT_EQ (juce::String ("n"), typed.getStringAttribute ("name"));

    // A copy carries the element only.
    const auto file = writeFile (folders.user.getChildFile ("a.xml"), R"(<x type="sound" v="2"/>)");
    Preset fromFile (file);
    Preset copy (fromFile);
    EXPECT_EQ (juce::File(), copy.getFile());
    EXPECT_TRUE (copy.isEquivalentTo (&fromFile, false));

    Preset fromElement (juce::XmlElement ("e"));
    EXPECT_EQ (juce::File(), fromElement.getFile());
    EXPECT_EQ (juce::String(), fromElement.getType());
}

TEST_F (PresetFileTest, fromTaggedItem)
{
    const auto file = writeFile (folders.user.getChildFile ("s.xml"), R"(<sound type="sound" v="3"/>)");
    SimpleTaggedItem good (file, "sound", "s");
    Preset fromGood (good);
    EXPECT_EQ (juce::String ("sound"), fromGood.getTagName());
    EXPECT_EQ (3, fromGood.getIntAttribute ("v"));
    EXPECT_EQ (file, fromGood.getFile());
    EXPECT_FALSE (fromGood.failedToLoad());

    const auto deep = writeFile (folders.user.getChildFile ("deep.xml"), deeplyNested ("sound", 100000));
    SimpleTaggedItem refused (deep, "sound", "d");
    Preset fromRefused (refused);
    EXPECT_EQ (juce::String ("sound"), fromRefused.getTagName());
    EXPECT_EQ (juce::File(), fromRefused.getFile());
    EXPECT_TRUE (fromRefused.failedToLoad());

    // A type text that is no tag name still gives a valid element.
    SimpleTaggedItem odd (folders.user.getChildFile ("none.xml"), "two words", "o");
    EXPECT_EQ (juce::String ("tmp"), Preset (odd).getTagName());
}

TEST_F (PresetFileTest, equalsIgnoresTopLevelNamesAndIdsOnly)
{
    auto make = [] (const char* text) { return Preset (*juce::parseXML (juce::String (text))); };

    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };

    const Case cases[] = {
        {R"(<p name="a" v="1"/>)", R"(<p name="b" v="1"/>)", true},
        {R"(<p name="a" v="1"/>)", R"(<p v="1"/>)", true},
        {R"(<p presetName="saved" v="1"/>)", R"(<p v="1"/>)", true},
        {R"(<p id="1" v="1"><c id="2" refid="3"/></p>)", R"(<p id="4" v="1"><c id="5" refid="6"/></p>)",
         true},
        {R"(<p v="1"><c name="a"/></p>)", R"(<p v="1"><c name="b"/></p>)", false},
        {R"(<p v="1"><c id="a"/></p>)", R"(<p v="1"><c/></p>)", false},
        {R"(<p v="1" version="1.7"/>)", R"(<p v="1" version="1.8"/>)", false},
    };

    for (const auto& c : cases)
    {
        auto a = make (c.a);
        auto b = make (c.b);
        EXPECT_EQ (c.equal, a.equals (b)) << c.a << " vs " << c.b;
        EXPECT_EQ (c.equal, b.equals (a)) << c.b << " vs " << c.a;
        EXPECT_EQ (!c.equal, a.differs (b)) << c.a << " vs " << c.b;
    }
}
