#include "Orbolib/core/GuardedReader.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
juce::String nestedXml (int levels)
{
    return nestedXmlText ("a", levels);
}

juce::String nestedJson (int levels)
{
    return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels);
}

struct DepthCase
{
    const char* name;
    bool json;
    int levels;
    bool accepted;
};

void PrintTo (const DepthCase& c, std::ostream* os)
{
    *os << c.name;
}

class NestingLimit : public ::testing::TestWithParam<DepthCase>
{
};
} // namespace

TEST_P (NestingLimit, refusesDocumentsDeeperThanTheLimit)
{
    const auto& c = GetParam();
    if (c.json)
    {
        juce::var result;
        const auto r = GuardedReader::parseJson (nestedJson (c.levels), result);
        EXPECT_EQ (r.wasOk(), c.accepted) << r.getErrorMessage();
        if (! c.accepted)
            EXPECT_TRUE (r.getErrorMessage().contains ("256"));
    }
    else
    {
        juce::String error;
        auto xml = GuardedReader::parseXml (nestedXml (c.levels), &error);
        EXPECT_EQ (xml != nullptr, c.accepted) << error;
        if (! c.accepted)
            EXPECT_TRUE (error.contains ("256"));
    }
}

INSTANTIATE_TEST_SUITE_P (Depths, NestingLimit,
                          ::testing::Values (DepthCase { "xml256", false, 256, true },
                                             DepthCase { "xml257", false, 257, false },
                                             DepthCase { "xml100000", false, 100000, false },
                                             DepthCase { "json256", true, 256, true },
                                             DepthCase { "json257", true, 257, false },
                                             DepthCase { "json100000", true, 100000, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (GuardedReader, constructsThatLookLikeNestingAddNoLevel)
{
    struct Case
    {
        const char* text;
        int depth;
    };
    const Case cases[] = {
        { "<a><!-- <b><c> --></a>", 1 },
        { "<a><![CDATA[<b><c><d>]]></a>", 1 },
        { "<?xml version=\"1.0\"?><a><?pi <b> ?></a>", 1 },
        { "<a x=\"<b>\" y='<c>'/>", 0 },
        { "<a><b/><b/><c x=\"/\"/></a>", 1 },
        { "<!DOCTYPE a [<!ENTITY e \"<b>\">]><a><b></b></a>", 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GuardedReader::scanXmlDepth (c.text), c.depth) << c.text;

    EXPECT_EQ (GuardedReader::scanJsonDepth ("{\"a\": \"[[{{\", \"b\": [1, \"]\\\"[\"]}"), 2);
    EXPECT_EQ (GuardedReader::scanJsonDepth ("\"[[[\""), 0);
}

TEST (GuardedReader, quotedTextDoesNotHideRealNesting)
{
    const auto deepInsideAttributes = "<a x=\"<z>\">" + nestedXml (300) + "</a>";
    EXPECT_EQ (GuardedReader::parseXml (deepInsideAttributes), nullptr);

    juce::var result;
    EXPECT_TRUE (GuardedReader::parseJson ("[\"{\"," + nestedJson (300) + "]", result).failed());
}

TEST (GuardedReader, truncatedInputGivesAnErrorNotACrash)
{
    juce::String error;
    EXPECT_EQ (GuardedReader::parseXml ("<a><b x=\"1", &error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());

    EXPECT_EQ (GuardedReader::parseXml (juce::String(), &error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());

    juce::var result;
    EXPECT_TRUE (GuardedReader::parseJson ("{\"a\": [1, 2", result).failed());
    EXPECT_TRUE (result.isVoid());
}

TEST (GuardedReader, readsFilesAndMemoryBlocks)
{
    juce::TemporaryFile temp (".xml");
    ASSERT_TRUE (temp.getFile().replaceWithText ("<root a=\"1\"><child/></root>"));

    auto xml = GuardedReader::parseXml (temp.getFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "root");
    EXPECT_EQ (xml->getNumChildElements(), 1);

    auto outer = GuardedReader::parseXml (temp.getFile(), nullptr, true);
    ASSERT_NE (outer, nullptr);
    EXPECT_EQ (outer->getNumChildElements(), 0);

    juce::String error;
    EXPECT_EQ (GuardedReader::parseXml (juce::File ("/nonexistent/orbo.xml"), &error), nullptr);
    EXPECT_TRUE (error.contains ("/nonexistent/orbo.xml"));

    const juce::String json ("{\"k\": [1, 2, 3]}");
    juce::MemoryBlock block (json.toRawUTF8(), json.getNumBytesAsUTF8());
    juce::var result;
    ASSERT_TRUE (GuardedReader::parseJson (block, result).wasOk());
    EXPECT_EQ (result["k"].size(), 3);
}
