/*
 * Checks helpers that work on juce::XmlElement trees: comparing two trees, reading numbers out of
 * stored text, and gathering identities to replace them. The comparison and number tests walk
 * tables, and a failing row prints its own text, so a new case needs only a new row. The identity
 * test is one sequence in which the list gathered from a tree is handed to the renewal, so its
 * later checks rest on the earlier calls.
 */
#include "TestDataFolders.h"

#include <Orbolib/core/XmlElementFunctions.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Malformed text gives a null pointer, as from juce::parseXML, so callers that dereference the
// result at once depend on well-formed literals.
std::unique_ptr<juce::XmlElement> parse (const char* text)
{
    return juce::parseXML (juce::String (text));
}

class XmlElementFunctionsTest : public ::testing::Test
{
protected:
    TestDataFolders folders;
};
} // namespace

TEST_F (XmlElementFunctionsTest, compareXmlCases)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };

    // The first and fourth rows bracket the tolerance: 0.5 and 0.5000000001 differ by 1e-10 and
    // are equal, while 2.5 and 2.500000001 differ by 1e-9 and are not.
    const Case cases[] = {
        {R"(<p v="0.5"/>)", R"(<p v="0.5000000001"/>)", true},
        {R"(<p v="1000"/>)", R"(<p v="2000"/>)", false},
        // Large values: rounding the 10^9 multiples into 32 bits would make these equal.
        {R"(<p v="3.0"/>)", R"(<p v="5.0"/>)", false},
        {R"(<p v="2.5"/>)", R"(<p v="2.500000001"/>)", false},
        {R"(<p v="-7"/>)", R"(<p v="-7.0000"/>)", true},
        // Only a's characters decide whether the values are numbers.
        {R"(<p v="1e-3"/>)", R"(<p v="0.001"/>)", false},
        {R"(<p v="0.001"/>)", R"(<p v="1e-3"/>)", true},
        {R"(<p v="abc"/>)", R"(<p v="abc "/>)", false},
        {R"(<p v="abc"/>)", R"(<p v="abc"/>)", true},
        // Identities are ignored at every depth, but an id on one side only differs.
        {R"(<p id="1"><c refid="2"><d id="3"/></c></p>)", R"(<p id="9"><c refid="8"><d id="7"/></c></p>)",
         true},
        {R"(<p id="1" v="1"/>)", R"(<p v="1" w="1"/>)", false},
        {R"(<p><c/></p>)", R"(<p><c id="x"/></p>)", false},
        // Attribute order and tag names do not count; children and their order do.
        {R"(<p a="1" b="x"/>)", R"(<q b="x" a="1"/>)", true},
        {R"(<p v="1"/>)", R"(<p w="1"/>)", false},
        {R"(<p><c v="1"/><c v="2"/></p>)", R"(<p><c v="2"/><c v="1"/></p>)", false},
        {R"(<p><c/></p>)", R"(<p><c/><c/></p>)", false},
        {R"(<p><c name="x"/></p>)", R"(<p><c name="y"/></p>)", false},
        {R"(<p>text</p>)", R"(<p>other</p>)", false},
    };

    for (const auto& c : cases)
    {
        auto a = parse (c.a);
        auto b = parse (c.b);
        // A row that does not parse ends the test here, before either pointer is dereferenced.
        ASSERT_TRUE (a != nullptr && b != nullptr);
        EXPECT_EQ (c.equal, compareXml (*a, *b)) << c.a << " vs " << c.b;
    }
}

TEST_F (XmlElementFunctionsTest, storedNumbers)
{
    struct Case
    {
        const char* text;
        double expected; // NaN: unreadable
    };

    const auto nan = std::nan ("");
    // Leading zeros in an exponent do not count, so 1e0000000000003 is 1000. An exponent without
    // digits is dropped and 1e reads as 1; text without a number reads as 0. Exponents with ten or
    // more significant digits give NaN whatever their sign.
    const Case cases[] = {
        {"2.5", 2.5},           {" -1e3", -1000.0},         {"1e0000000000003", 1000.0}, {"1e", 1.0},
        {"abc", 0.0},           {"", 0.0},                  {"1e4444444444", nan},       {"-1e-4444444444", nan},
        {"1.5E+37777777777", nan},
    };

    for (const auto& c : cases)
    {
        const auto v = readStoredNumber (juce::String (c.text));
        // NaN is unequal to everything, itself included, so the unreadable rows need isnan instead
        // of a comparison.
        if (std::isnan (c.expected))
            EXPECT_TRUE (std::isnan (v)) << c.text;
        else
            EXPECT_DOUBLE_EQ (v, c.expected) << c.text;
    }

    // Only a number's own digits may reach JUCE's reader: as the compared value too.
    EXPECT_FALSE (compareXml (*parse ("<a v='1'/>"), *parse ("<a v='1e4444444444'/>")));
    // The attribute w is absent, so the given default of 3.0 comes back and the unreadable v plays
    // no part.
    EXPECT_EQ (readStoredNumber (*parse ("<a v='1e4444444444'/>"), "w", 3.0), 3.0);
}

TEST_F (XmlElementFunctionsTest, collectAndRenewIds)
{
    auto e = parse (R"(<p id="A"><c refid="B" sourceid="A"/><c id="A" refid=""/><d sourceid="Z"/></p>)");
    // A stands in three attributes but is listed once. The empty refid and the sourceid Z are not
    // collected.
    const auto ids = collectIds (*e);
    EXPECT_EQ (juce::StringArray ({"A", "B"}), ids);

    renewIds (*e, ids);
    const auto newA = e->getStringAttribute ("id");
    EXPECT_NE (juce::String ("A"), newA);
    // Reading the new id as a juce::Uuid and writing it out again must return the same text, which
    // shows that it already has that class's own form.
    EXPECT_TRUE (juce::Uuid (newA).toString() == newA);
    // Both other places that held A must receive the one replacement, or references inside the
    // tree would no longer match their element.
    EXPECT_EQ (newA, e->getChildElement (0)->getStringAttribute ("sourceid"));
    EXPECT_EQ (newA, e->getChildElement (1)->getStringAttribute ("id"));
    EXPECT_NE (juce::String ("B"), e->getChildElement (0)->getStringAttribute ("refid"));
    EXPECT_NE (newA, e->getChildElement (0)->getStringAttribute ("refid"));
    // Values that were not collected stay.
    EXPECT_EQ (juce::String ("Z"), e->getChildElement (2)->getStringAttribute ("sourceid"));
    EXPECT_EQ (juce::String(), e->getChildElement (1)->getStringAttribute ("refid"));
}
