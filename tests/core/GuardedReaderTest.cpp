/*
 * Checks a reader that turns XML and JSON from strings, raw bytes, memory blocks and files into
 * JUCE's own types, or refuses them with a message. For documents JUCE can read, the same text
 * goes through both parsers and the two trees must match. For input to be refused, the tests look
 * for a null element or a failed result, and mostly for a telling part of the message. Byte
 * vectors of exact size, very deep nesting, a named pipe and overlong numbers probe the edges. The
 * helpers at the top build these inputs and do the comparison with JUCE.
 */
#include "HostileXml.h"
#include "TestDataFolders.h"

#include "Orbolib/core/GuardedReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace
{
juce::String nestedJson (int levels)
{
    // All the opening brackets come first, so the depth equals levels: 2 gives [[]].
    return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels);
}

// Exactly the bytes given, so that AddressSanitizer sees a read one past them.
std::vector<char> exactBytes (const std::string& bytes)
{
    // A std::string keeps a zero after its last byte, which would hide a read one too far; the
    // vector has no such byte.
    return std::vector<char> (bytes.begin(), bytes.end());
}

// The bytes of a literal that may hold zero bytes, without its terminator.
template <size_t size>
std::vector<char> literalBytes (const char (&text)[size])
{
    // The size of the array counts the terminator, hence the minus one. Taking the length from the
    // type rather than searching for a zero keeps the bytes after an inner zero.
    return std::vector<char> (text, text + size - 1);
}

struct DepthCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // True for nested JSON arrays, false for nested XML elements.
    bool json;
    int levels;
    bool accepted;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same namespace as DepthCase. Failures then show the case's name and not the bytes of the struct.
void PrintTo (const DepthCase& c, std::ostream* os)
{
    *os << c.name;
}

class NestingLimit : public ::testing::TestWithParam<DepthCase>
{
};

class HostileXmlDocument : public ::testing::TestWithParam<HostileXml>
{
};

// Characters that JUCE's writer turns into references XML 1.0 does not allow.
juce::String controlText()
{
    // The literal is cut after each escape because a hex escape swallows every hex digit that
    // follows: without the cut, \x01 and the b after it would be read as one number. The letters b
    // to f are all hex digits, so each cut is needed.
    return juce::String ("a\x01" "b\x1f" "c\x0b" "d\x0c" "e\x7f" "f") + juce::String::fromUTF8 ("\xef\xbf\xbe\xef\xbf\xbf");
}

// What the system writes: states, presets, parameters and loops through JUCE's own writer, with
// every kind of character that writer escapes.
std::unique_ptr<juce::XmlElement> systemLikeDocument()
{
    auto state = std::make_unique<juce::XmlElement> ("Testprod");
    state->setAttribute ("instanceid", "{e0a1b2c3-0000-4000-8000-123456789abc}");
    state->setAttribute ("guiw", 640);
    state->setAttribute ("bypassed", false);
    state->setAttribute ("version", 1.0);

    auto* preset = state->createNewChildElement ("preset");
    preset->setAttribute ("type", "sound");
    // Holds the five characters with named entities, and also the ends of a CDATA section and of a
    // comment, which mean nothing special inside a value.
    preset->setAttribute ("name", "Pads & <Keys> \"big\" 'soft' ]]> --");
    preset->setAttribute ("path", juce::String::fromUTF8 ("/home/m\xc3\xbcller/\xe6\x97\xa5\xe6\x9c\xac/kick \xf0\x9f\xa5\x81.wav"));
    preset->setAttribute ("lines", "one\ntwo\r\nthree\tfour  five");
    preset->setAttribute ("controls", controlText());
    preset->setAttribute ("empty", "");
    preset->setAttribute ("small", 0.1);
    preset->setAttribute ("huge", 1e300);
    preset->setAttribute ("negative", -3);

    for (int i = 0; i < 3; ++i)
    {
        auto* layer = preset->createNewChildElement ("layer");
        layer->setAttribute ("id", i + 1);
        layer->setAttribute ("refid", i + 2);
        layer->setAttribute ("v", 0.5 * i);
    }

    auto* parameters = state->createNewChildElement ("parameters");
    for (auto* name : { "gain", "pan", "tune" })
    {
        auto* parameter = parameters->createNewChildElement ("parameter");
        parameter->setAttribute ("name", name);
        parameter->setAttribute ("value", 0.25);
        parameter->setAttribute ("locked", 1);
    }

    auto* loop = state->createNewChildElement ("automationloop");
    loop->createNewChildElement ("automationnode")->setAttribute ("pos", 0.5);

    auto* notes = state->createNewChildElement ("notes");
    // Text and elements are mixed under one parent, so the readers must agree on where a run of
    // text ends and which spaces belong to it.
    notes->addTextElement ("first line\nsecond & <third> \"fourth\"");
    notes->createNewChildElement ("b")->addTextElement ("  padded  ");
    notes->addTextElement (juce::String ("bell\x07 and tab\t") + controlText());
    notes->addTextElement ("   "); // JUCE's reader drops whitespace-only text; so must ours
    notes->addTextElement (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x82\xac"));

    auto* deep = state->createNewChildElement ("deep");
    // Each round goes one level down. With the root and the element deep this makes 202 levels,
    // under the 256 that the nesting test accepts.
    for (int i = 0; i < 200; ++i)
        deep = deep->createNewChildElement ("a");

    return state;
}

std::unique_ptr<juce::XmlElement> parsedOrFailed (const juce::String& text, const juce::String& label)
{
    juce::String error;
    auto xml = GuardedReader::parseXml (text, &error);
    // The ASSERT macros return without a value and cannot be used in a function that has a result.
    // A null therefore still reaches the caller, which has to check it before use.
    EXPECT_NE (xml, nullptr) << label << ": " << error;
    return xml;
}

void expectSameTreeAsJuce (const juce::String& text, const juce::String& label)
{
    const auto trusted = juce::parseXML (text);
    // A failed ASSERT leaves this helper and not the test that called it, so the loops go on with
    // their next document.
    ASSERT_NE (trusted, nullptr) << label << " is no fixture JUCE reads";

    const auto ours = parsedOrFailed (text, label);
    ASSERT_NE (ours, nullptr);
    // Both trees come from the same text; the tree that text was written from plays no part.
    // Passing false makes the order of attributes count too.
    EXPECT_TRUE (ours->isEquivalentTo (trusted.get(), false))
        << label << "\nours: " << ours->toString().toStdString() << "\nJUCE: " << trusted->toString().toStdString();
}
} // namespace

TEST_P (NestingLimit, refusesDocumentsDeeperThanTheLimit)
{
    const auto& c = GetParam();
    if (c.json)
    {
        juce::var result;
        const auto r = GuardedReader::parseJson (nestedJson (c.levels), result);
        EXPECT_EQ (r.wasOk(), c.accepted) << r.getErrorMessage();
        // The message has to name the limit, so changing the limit means changing this text and
        // the cases below.
        if (! c.accepted)
            EXPECT_TRUE (r.getErrorMessage().contains ("256"));
    }
    else
    {
        juce::String error;
        auto xml = GuardedReader::parseXml (nestedXmlText ("a", c.levels), &error);
        EXPECT_EQ (xml != nullptr, c.accepted) << error;
        if (! c.accepted)
            EXPECT_TRUE (error.contains ("256"));
    }
}

// In both formats 256 is the last depth accepted and 257 the first refused. With 100000 levels, a
// parser that calls itself once per level could run out of stack before it reports anything.
INSTANTIATE_TEST_SUITE_P (Depths, NestingLimit,
                          ::testing::Values (DepthCase { "xml256", false, 256, true },
                                             DepthCase { "xml257", false, 257, false },
                                             DepthCase { "xml100000", false, 100000, false },
                                             DepthCase { "json256", true, 256, true },
                                             DepthCase { "json257", true, 257, false },
                                             DepthCase { "json100000", true, 100000, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_P (HostileXmlDocument, isReadOrRefusedWithoutOverflowingTheStack)
{
    const auto& c = GetParam();

    for (const bool outerOnly : { false, true })
    {
        juce::String error;
        const auto xml = GuardedReader::parseXml (c.text, &error, outerOnly);

        // The outer element alone is read even from a document whose body is broken or too deep.
        const bool doctype = juce::String (c.errorPart) == "DOCTYPE";
        // A document with a broken body is expected to fail in the first round and to pass in the
        // second. A DOCTYPE stands before the outer element, so it is refused in both rounds.
        const bool accepted = c.accepted || (outerOnly && ! doctype);
        ASSERT_EQ (xml != nullptr, accepted) << (outerOnly ? "outer element: " : "") << error;

        if (! accepted)
            EXPECT_TRUE (error.contains (c.errorPart)) << error;
        else if (outerOnly)
            EXPECT_EQ (xml->getNumChildElements(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Forms, HostileXmlDocument,
                          ::testing::ValuesIn (hostileXmlDocuments ("<r v=\"1\">", "</r>")),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (GuardedReader, readsWhatTheSystemWritesAsJuceReadsIt)
{
    const auto document = systemLikeDocument();
    const auto format = juce::XmlElement::TextFormat();

    const std::pair<const char*, juce::String> written[] = {
        { "indented with header", document->toString (format) },
        { "single line", document->toString (format.singleLine()) },
        { "without header", document->toString (format.withoutHeader()) },
        { "one attribute a line", document->toString ([]
                                                       {
                                                           juce::XmlElement::TextFormat f;
                                                           // A wrap length of 0 makes the writer break the line
                                                           // between attributes, so the reader meets line ends
                                                           // inside a start tag.
                                                           f.lineWrapLength = 0;
                                                           return f;
                                                       }()) },
    };

    for (const auto& [label, text] : written)
    {
        expectSameTreeAsJuce (text, label);

        // The attributes come in the order they were written.
        const auto ours = parsedOrFailed (text, label);
        // The comparison above ran in its own function and its failure does not stop this test, so
        // the pointer is checked again before it is used.
        ASSERT_NE (ours, nullptr);
        const auto* preset = ours->getChildByName ("preset");
        ASSERT_NE (preset, nullptr);
        EXPECT_EQ (attributeNames (*preset), attributeNames (*document->getChildByName ("preset")));
        // Compared with the string that was put in, not with JUCE's reading: the control
        // characters must survive although the text holds references a strict XML 1.0 parser
        // refuses.
        EXPECT_EQ (preset->getStringAttribute ("controls"), controlText());
    }
}

TEST (GuardedReader, readsHandWrittenConstructsAsJuceReadsThem)
{
    const char* const documents[] = {
        // Fixtures of the preset, state, parameter and loop tests.
        R"(<Testprod instanceid="{e0a1}" guiw="640" guih="480" bypassed="0" version="1.0"><preset type="sound" name="a"><layer id="1" refid="2" v="0.5"/></preset></Testprod>)",
        R"(<audioitem type="audioitem" id="{11111111-2222-3333-4444-555555555555}" name="dropped" muted="1"/>)",
        R"(<automationloop><automationnode maxpos="1" pos="0.5"/></automationloop>)",
        R"(<s><parameters name="other"><parameter name="a" value="0.9"/></parameters></s>)",
        R"(<p id="A"><c refid="B" sourceid="A"/><c id="A" refid=""/><d sourceid="Z"/></p>)",
        R"(<x typename="PRESETTARGET" name="typename"/>)",
        "<config openGL=\"1\"/>",
        // Declaration, whitespace and comments around the document element.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<a b=\"1\"/>\n",
        "  \n\t<?xml version=\"1.0\"?><a/>",
        "<!-- before --><?pi before?><a/><!-- after -->\n",
        "<a/>anything after the document element",
        // Entities and character references, in values and text.
        "<a x=\"&amp;&lt;&gt;&quot;&apos;\" y='single \"double\"' z=\"&#x41;&#65;&#x263a;&#128512;\"/>",
        "<a>&amp;&lt;&gt;&quot;&apos; &#x41;&#65; &#x263A;&#128512;</a>",
        "<a x=\"&#9;&#10;&#13;\">&#13;&#10;</a>",
        "<a>&#32;&#9;</a>",
        "<a>&#160;</a>",
        // Text: runs, whitespace, comments inside text, line ends.
        "<a>\n  <b>text</b>\n  <c/>\n</a>",
        "<a>  padded  <b/>  also  </a>",
        "<a>before<!-- between -->after</a>",
        "<a>  <!-- only whitespace and a comment -->  <b/></a>",
        "<a>line1\r\nline2\rline3\n</a>",
        "<a>one<b>two</b>three<c/>four</a>",
        "<a><b/>tail<?pi?></a>",
        // CDATA sections: each one text element, even an empty one.
        "<a><![CDATA[<b>&amp;</b>]]></a>",
        "<a>x<![CDATA[y]]>z</a>",
        "<a><![CDATA[]]></a>",
        "<a>  <![CDATA[ ]]>  </a>",
        // Names and attribute layout.
        "<o:a xmlns:o=\"urn:x\" o:b=\"1\"><o:c/></o:a>",
        "<a b = \"1\"  c='2'\n   d=\"3\" />",
        "<a z=\"1\" y=\"2\" x=\"3\" w=\"4\"/>",
    };

    for (auto* text : documents)
        expectSameTreeAsJuce (juce::String::fromUTF8 (text), text);

    // The icon sheet is the stored file with the most of everything.
    const auto sheet = juce::File (ORBO_TEST_DATA_DIR).getParentDirectory().getSiblingFile ("Orbolib/resources/icons/IconSheet.svg");
    // Without this check a moved icon sheet would show up below as a parse error.
    ASSERT_TRUE (sheet.existsAsFile());
    // Both sides read the file themselves, so the way from the bytes on disk to text is compared
    // as well.
    const auto trusted = juce::parseXML (sheet);
    juce::String error;
    const auto ours = GuardedReader::parseXml (sheet, &error);
    ASSERT_NE (ours, nullptr) << error;
    ASSERT_NE (trusted, nullptr);
    EXPECT_TRUE (ours->isEquivalentTo (trusted.get(), false));
}

TEST (GuardedReader, keepsNamesAndAttributesInDocumentOrder)
{
    const auto xml = GuardedReader::parseXml ("<a zeta=\"1\" alpha=\"2\" mid=\"3\" beta=\"4\"><a zeta=\"5\"/></a>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (attributeNames (*xml), juce::StringArray ({ "zeta", "alpha", "mid", "beta" }));
    // Index 1 is alpha, the second attribute written. Sorted by name it would be beta, with the
    // value 4.
    EXPECT_EQ (xml->getAttributeValue (1), "2");
    ASSERT_NE (xml->getChildByName ("a"), nullptr);
    // The inner element repeats both the tag and an attribute name of the outer one, yet must keep
    // its own value, 5 and not 1.
    EXPECT_EQ (xml->getChildByName ("a")->getIntAttribute ("zeta"), 5);

    // Names beyond ASCII, each seen more than once.
    const auto wide = GuardedReader::parseXml (juce::String::fromUTF8 ("<\xc3\xa4 \xc3\xb6=\"1\"><\xc3\xa4 \xc3\xb6=\"2\"/></\xc3\xa4>"));
    ASSERT_NE (wide, nullptr);
    EXPECT_EQ (wide->getTagName(), juce::String::fromUTF8 ("\xc3\xa4"));
    // The same two names as on the outer element, now with the value 2, looked up by a string made
    // separately from the document.
    EXPECT_EQ (wide->getChildElement (0)->getIntAttribute (juce::String::fromUTF8 ("\xc3\xb6")), 2);
}

TEST (GuardedReader, readsTextAfterAProcessingInstruction)
{
    // JUCE's own parser never returns from this document (it loops on the instruction).
    const auto xml = GuardedReader::parseXml ("<a><?pi?>text<?pi?> more</a>");
    ASSERT_NE (xml, nullptr);
    // The instructions leave no element behind, but the second one splits the text in two. The
    // space after it belongs to the second run and is kept.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getText(), "text");
    EXPECT_EQ (xml->getChildElement (1)->getText(), " more");
}

TEST (GuardedReader, outerElementOnlyStopsAfterTheFirstStartTag)
{
    struct Case
    {
        const char* text;
        // Counts the attributes of the outer element alone: in the last case the 2 are b and a,
        // without the version of the XML declaration.
        int attributes;
    };

    // None of these is a whole document; each starts with a complete outer start tag.
    const Case cases[] = {
        { "<presettarget type=\"presettarget\">", 1 },
        { "<presettarget type=\"presettarget\"><", 1 },
        { "<presettarget type=\"presettarget\" a=\"1\"><a '>", 2 },
        { "<?xml version=\"1.0\"?>\n<p b=\"2\" a=\"1\"><c/><d>text</d></p>", 2 },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto outer = GuardedReader::parseXml (c.text, &error, true);
        ASSERT_NE (outer, nullptr) << c.text << ": " << error;
        EXPECT_EQ (outer->getNumAttributes(), c.attributes) << c.text;
        EXPECT_EQ (outer->getNumChildElements(), 0) << c.text;
        // Read in full, the last case alone is a whole document, which its ending tells; the
        // others stop in the middle and must be refused without the flag.
        EXPECT_EQ (GuardedReader::parseXml (c.text, nullptr, false) != nullptr, juce::String (c.text).endsWith ("</p>"))
            << c.text;
    }

    // The value is cut off before its closing quote, so not even the outer start tag is complete.
    // The null passed for the error checks that a refusal works without a place for its message.
    EXPECT_EQ (GuardedReader::parseXml ("<presettarget type=\"presettarget", nullptr, true), nullptr);
}

TEST (GuardedReader, refusesWhatItCannotReadSafely)
{
    // Builds one element with one attribute more than allowed, named a0, a1 and so on, so that
    // none is refused as a duplicate.
    const juce::String manyAttributes = [] (int count)
    {
        juce::String text ("<a");
        for (int i = 0; i < count; ++i)
            text << " a" << i << "=\"" << i << "\"";
        return text + "/>";
    }(GuardedReader::maxAttributes + 1);

    struct Case
    {
        juce::String text;
        // A part of the expected message. An empty one marks the document that must be read.
        const char* errorPart;
    };

    const Case cases[] = {
        { "<!DOCTYPE a><a/>", "DOCTYPE" },
        { "<!DOCTYPE a [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;\">]><a>&lol2;</a>", "DOCTYPE" },
        { "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a>&x;</a>", "DOCTYPE" },
        { "<a>&undeclared;</a>", "undefined entity" },
        { "<a>&#1;&#xfdd1;</a>", "reference to invalid character" },         // a stand-in is there already
        { "<a>&#x100000001;</a>", "reference to invalid character" },         // wraps to 1 in 32 bits
        { "<a>&#0;</a>", "reference to invalid character" },
        { "<a><![CDATA[&#1;]]>&#1;</a>", "" },                                // literal text in CDATA stays
        { manyAttributes, "attributes" },
        { "<a x=\"1\" x=\"2\"/>", "duplicate attribute" },
        { "<a><b></a>", "mismatched tag" },
        { "", "empty" },
        { " \n ", "empty" },
        { "just text", "syntax error" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto xml = GuardedReader::parseXml (c.text, &error);
        // The text with too many attributes would otherwise fill the whole report.
        const auto label = c.text.substring (0, 80);

        if (juce::String (c.errorPart).isEmpty())
        {
            ASSERT_NE (xml, nullptr) << label << ": " << error;
            // The section and the reference after it stay two text elements. In CDATA the four
            // characters of the reference are plain text; outside, the same four stand for the
            // character with code 1.
            ASSERT_EQ (xml->getNumChildElements(), 2) << label;
            EXPECT_EQ (xml->getChildElement (0)->getText(), "&#1;");
            EXPECT_EQ (xml->getChildElement (1)->getText(), juce::String ("\x01"));
            continue;
        }

        EXPECT_EQ (xml, nullptr) << label;
        EXPECT_TRUE (error.contains (c.errorPart)) << label << ": " << error;
    }

    // The space in front of a0 belongs to the pattern, so one attribute is cut out cleanly and
    // exactly maxAttributes remain. Together with the refusal above this pins the limit from both
    // sides.
    const auto atTheLimit = manyAttributes.replace (" a0=\"0\"", "");
    EXPECT_NE (GuardedReader::parseXml (atTheLimit), nullptr);
}

TEST (GuardedReader, bytesAreCheckedAsUtf8BeforeTheyBecomeText)
{
    struct Case
    {
        std::string bytes;
        size_t invalidAt; // npos: valid
    };

    const auto valid = std::string::npos;
    // The expected position is that of the first byte of the bad sequence, not of the byte that
    // breaks it. In the last case ten digits come first, then e2 opens a three-byte sequence at
    // 10; the wrong byte is the 28 at 11, but the answer is 10. A sequence cut off by the end
    // counts from its lead byte too: abc and c3 give 3.
    const Case cases[] = {
        { "plain ascii text, longer than eight bytes", valid },
        { "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e\xf4\x8f\xbf\xbf", valid }, // 2, 3, 4 bytes, U+10FFFF
        { "\xef\xb7\x90", valid },                                         // a noncharacter is UTF-8
        { "abc\xc3", 3 },                                                  // lead byte at the very end
        { "abc\xe2\x82", 3 },
        { "abcdefgh\xf0\x9d\x84", 8 },
        { "\x80", 0 },                                                     // lone continuation
        { "a\xc0\x80", 1 },                                                // overlong zero
        { "\xc1\xbf", 0 },
        { "\xe0\x80\xaf", 0 },                                             // overlong 3 bytes
        { "\xed\xa0\x80", 0 },                                             // surrogate
        { "\xf0\x80\x80\xaf", 0 },                                         // overlong 4 bytes
        { "\xf4\x90\x80\x80", 0 },                                         // above U+10FFFF
        { "\xf5\x80\x80\x80", 0 },
        { "\xff", 0 },
        { "\xc3\x28", 0 },                                                 // continuation missing
        { "0123456789\xe2\x28\xa1", 10 },
    };

    for (const auto& c : cases)
    {
        const auto bytes = exactBytes (c.bytes);
        // For valid input the function returns the full size, so npos from the table is turned
        // into the size before comparing.
        EXPECT_EQ (GuardedReader::findInvalidUtf8 (bytes.data(), bytes.size()), c.invalidAt == valid ? bytes.size() : c.invalidAt)
            << juce::String::toHexString (bytes.data(), (int) bytes.size());

        if (c.invalidAt == valid)
            continue;

        // Inside an attribute, inside text, and as JSON: refused with the reason, never read past.
        for (const auto& document : { "<a x='1'/>" + c.bytes, "<a x='" + c.bytes + "'/>", "<a>" + c.bytes })
        {
            // In the first document the bad bytes follow a complete root element, where readable
            // text would be ignored. Its refusal shows that the check covers all the bytes and not
            // just those the parser needs.
            const auto xmlBytes = exactBytes (document);
            juce::String error;
            EXPECT_EQ (GuardedReader::parseXml (xmlBytes.data(), xmlBytes.size(), &error), nullptr);
            EXPECT_TRUE (error.contains ("UTF-8")) << error;
        }

        // The JSON is also unfinished, with an open string in an open array. The message must
        // still speak of UTF-8 and not of the syntax.
        const auto jsonBytes = exactBytes ("[\"" + c.bytes);
        juce::var result;
        const auto r = GuardedReader::parseJson (jsonBytes.data(), jsonBytes.size(), result);
        EXPECT_TRUE (r.getErrorMessage().contains ("UTF-8")) << r.getErrorMessage();
        EXPECT_TRUE (result.isVoid());
    }
}

TEST (GuardedReader, byteOrderMarksAndZeroBytes)
{
    const auto utf8Bom = exactBytes ("\xef\xbb\xbf<a x=\"\xc3\xa9\"/>");
    auto xml = GuardedReader::parseXml (utf8Bom.data(), utf8Bom.size());
    ASSERT_NE (xml, nullptr);
    // The mark in front is skipped, and the two bytes of the value become one character.
    EXPECT_EQ (xml->getStringAttribute ("x"), juce::String::fromUTF8 ("\xc3\xa9"));

    juce::String error;
    // Every second byte after the mark is zero, so the length cannot come from a search for the
    // terminator. An octal escape ends at the first character that is no octal digit, so \0a is a
    // zero byte followed by the letter a.
    const auto utf16 = literalBytes ("\xff\xfe<\0a\0/\0>\0");
    EXPECT_EQ (GuardedReader::parseXml (utf16.data(), utf16.size(), &error), nullptr);
    EXPECT_TRUE (error.contains ("UTF-16")) << error;

    // A zero byte ends the text, as it ends the juce::String that JUCE's readers made of it; what
    // follows it is not text and is not checked.
    const auto zeroEnded = literalBytes ("<a b=\"1\"/>\0\xc3");
    xml = GuardedReader::parseXml (zeroEnded.data(), zeroEnded.size(), &error);
    ASSERT_NE (xml, nullptr) << error;
    EXPECT_EQ (xml->getIntAttribute ("b"), 1);

    // Here the zero ends the text in the middle of the value, so what is left is an unfinished
    // start tag.
    const auto zeroInside = literalBytes ("<a b=\"1\0\"/>");
    EXPECT_EQ (GuardedReader::parseXml (zeroInside.data(), zeroInside.size(), &error), nullptr);

    // Three things at once: a byte order mark to skip, a whole object, and open brackets behind a
    // zero byte that would spoil the parse if they were read.
    const auto json = literalBytes ("\xef\xbb\xbf{\"k\": 1}\0[[[");
    juce::var result;
    ASSERT_TRUE (GuardedReader::parseJson (json.data(), json.size(), result).wasOk());
    EXPECT_EQ ((int) result["k"], 1);

    // Only UTF-8 is read, whatever the declaration says.
    const auto declaredLatin1 = literalBytes ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x=\"\xc3\xa9\"/>");
    // Read as Latin-1, as the declaration says, the two bytes of x would become two characters;
    // one is expected.
    xml = GuardedReader::parseXml (declaredLatin1.data(), declaredLatin1.size(), &error);
    ASSERT_NE (xml, nullptr) << error;
    EXPECT_EQ (xml->getStringAttribute ("x"), juce::String::fromUTF8 ("\xc3\xa9"));

    // A null pointer counts as no text even with a length of 10. For XML that is an error, while
    // JSON gives an ok result without a value.
    EXPECT_EQ (GuardedReader::parseXml (nullptr, 10, &error), nullptr);
    EXPECT_TRUE (GuardedReader::parseJson (nullptr, 10, result).wasOk()); // no text, as JUCE reads ""
    // The variable still held the object read further up, so this also shows that a parse replaces
    // the old value.
    EXPECT_TRUE (result.isVoid());
}

TEST (GuardedReader, jsonScanStaysWithinTheBytes)
{
    struct Case
    {
        std::string bytes;
        // The largest number of brackets and braces open at the same time, not counting those
        // inside strings.
        int depth;
    };

    // In the first case the brace opens level 1, the four openers in the first string do not
    // count, and the array makes level 2. The escaped quote in the second string does not end it,
    // so the bracket after that quote does not count either. Single quotes delimit strings as
    // well, as the third case shows. In the last case the closers without an opener must not take
    // the count below zero, so the bracket at the end still gives 1.
    const Case cases[] = {
        { "{\"a\": \"[[{{\", \"b\": [1, \"]\\\"[\"]}", 2 },
        { "\"[[[\"", 0 },
        { "['[[[', \"\\'\", [ ]]", 2 },
        { "[\"\\", 1 },           // ends in a backslash inside a string
        { "[[\"\\\\\"", 2 },
        { "[\"\\\xc3\xa9[\"]", 1 }, // an escaped multi-byte character
        { "]]]}[", 1 },
    };

    for (const auto& c : cases)
    {
        const auto bytes = exactBytes (c.bytes);
        EXPECT_EQ (GuardedReader::scanJsonDepth (bytes.data(), bytes.size()), c.depth) << c.bytes;

        juce::var result;
        // The outcome is left unchecked, since some of these texts are broken. What matters is
        // that the call returns and, under AddressSanitizer, reads nothing past the vector.
        GuardedReader::parseJson (bytes.data(), bytes.size(), result);
    }

    const auto deep = exactBytes ((juce::String ("[\"{\",") + nestedJson (300) + "]").toStdString());
    // The last argument is a limit, and the scan reports one past it once it is exceeded: the
    // outer array and the 300 inside it are 301 levels, but the answer is 11.
    EXPECT_EQ (GuardedReader::scanJsonDepth (deep.data(), deep.size(), 10), 11);

    juce::var result;
    // The last byte is a backslash that escapes nothing, so looking at the character after it
    // would leave the vector.
    const auto endsInBackslash = exactBytes ("{\"a\": \"x\\");
    EXPECT_TRUE (GuardedReader::parseJson (endsInBackslash.data(), endsInBackslash.size(), result).failed());
    EXPECT_TRUE (result.isVoid());
}

TEST (GuardedReader, quotedTextDoesNotHideRealNesting)
{
    // The angle brackets in the value are not a tag. The 300 elements inside the outer one make
    // 301 levels, which the limit of 256 must still catch.
    const auto deepInsideAttributes = "<a x=\"<z>\">" + nestedXmlText ("a", 300) + "</a>";
    EXPECT_EQ (GuardedReader::parseXml (deepInsideAttributes), nullptr);

    juce::var result;
    // The brace inside the string neither counts nor throws the scan off: the array behind it
    // brings the depth to 301.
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
    // The elements read before the cut must not come through as half a result.
    EXPECT_TRUE (result.isVoid());
}

TEST (GuardedReader, readsFilesAndMemoryBlocks)
{
    // The file is deleted when temp goes out of scope. Later steps write other bytes to the same
    // path, so their order matters.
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

    // A file's bytes are read as they are: invalid UTF-8 is refused, not mangled into text.
    const auto latin1 = literalBytes ("<root a=\"\xe9\"/>");
    ASSERT_TRUE (temp.getFile().replaceWithData (latin1.data(), latin1.size()));
    EXPECT_EQ (GuardedReader::parseXml (temp.getFile(), &error), nullptr);
    EXPECT_TRUE (error.contains ("UTF-8")) << error;

    const juce::String json ("{\"k\": [1, 2, 3]}");
    // The byte count leaves out the terminator, so the block holds the text alone and the reader
    // has to stop at its size.
    juce::MemoryBlock block (json.toRawUTF8(), json.getNumBytesAsUTF8());
    juce::var result;
    ASSERT_TRUE (GuardedReader::parseJson (block, result).wasOk());
    EXPECT_EQ (result["k"].size(), 3);

    // The lead byte stands right before the closing quote. A decoder that took the next byte
    // without a check would swallow the quote and run on.
    const auto truncated = literalBytes ("[\"\xc3\"]");
    ASSERT_TRUE (temp.getFile().replaceWithData (truncated.data(), truncated.size()));
    EXPECT_TRUE (GuardedReader::parseJson (temp.getFile(), result).getErrorMessage().contains ("UTF-8"));
}

TEST (GuardedReader, aPathNamingAPipeOrAFolderIsRefusedAtOnce)
{
    // A dropped browser entry or a preset folder can name a pipe: opening it would wait for a
    // writer for ever, on the message thread.
    TestDataFolders folders;
    const auto pipe = folders.user.getChildFile ("pipe.xml");
    // TestDataFolders supplies the folder, and mkfifo returns 0 when it has made the pipe. Nobody
    // writes to this pipe, so an ordinary open for reading would block.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& path : {pipe, folders.user})
    {
        SCOPED_TRACE (path.getFullPathName());
        // The read runs on a thread of its own so that the test can notice when it hangs. The path
        // is captured by value, which leaves the thread independent of the loop variable. XML and
        // JSON are both tried, and the XML message must name the path.
        auto read = std::async (std::launch::async,
                                [path]
                                {
                                    juce::String error;
                                    const bool refused = GuardedReader::parseXml (path, &error) == nullptr;
                                    juce::var json;
                                    return refused && GuardedReader::parseJson (path, json).failed() &&
                                           error.contains (path.getFullPathName());
                                });

        if (read.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
        {
            // Let the blocked open go on, so that the test ends.
            ADD_FAILURE() << "the read waited on the pipe";
            // Opening the pipe for writing wakes a reader that waits in its own open. The task
            // opens the path up to twice, once for XML and once for JSON, hence two rounds.
            for (int i = 0; i < 2; ++i)
                if (const int fd = ::open (path.getFullPathName().toRawUTF8(), O_WRONLY); fd >= 0)
                    ::close (fd);
        }
        // This waits until the task has ended, so it has to come after the blocked opens were let
        // go.
        EXPECT_TRUE (read.get());
    }
}

TEST (GuardedReader, jsonNumbersTooLongForJuceAreRefusedOthersReadExactly)
{
    struct Case
    {
        const char* text;
        bool accepted;
        double value; // the first element, when accepted
    };

    // The limit is on digits before the point: 18 pass, 19 are refused. Leading zeros do not
    // count, so the long form of -12 is read, and neither do digits after the point. Exponents
    // follow the same idea: +00002 is 2 and gives 250, while 9999999999 and -999999 are refused. A
    // minus sign may be followed by a space, but without a digit after it the text is refused as a
    // bad number.
    const Case cases[] = {
        { "[123456789012345678]", true, 123456789012345678.0 },
        { "[-000000000000000000000012]", true, -12.0 },
        { "[1.2345678901234567890123456789]", true, 1.2345678901234567890123456789 },
        { "[1e-308]", true, 1e-308 },
        { "[2.5E+00002]", true, 250.0 },
        { "[\"99999999999999999999\"]", true, 0.0 }, // inside a string it is text
        { "[1234567890123456789]", false, 0.0 },
        { "[99999999999999999999]", false, 0.0 },
        { "[9E9999999999]", false, 0.0 },
        { "[1e-999999]", false, 0.0 },
        { "{\"a\": 12345678901234567890.5}", false, 0.0 },
        { "[- 7]", true, -7.0 },
        { "[-\xef\xbb\xbf" "0900909090900090]", false, 0.0 }, // JUCE took the character as a digit
        { "[-x]", false, 0.0 },
        { "[-]", false, 0.0 },
    };

    for (const auto& c : cases)
    {
        juce::var result;
        const auto r = GuardedReader::parseJson (c.text, std::strlen (c.text), result);
        EXPECT_EQ (r.wasOk(), c.accepted) << c.text << ": " << r.getErrorMessage();

        if (! c.accepted)
        {
            EXPECT_TRUE (r.getErrorMessage().contains ("number")) << c.text << ": " << r.getErrorMessage();
            // A refused number must leave no value at all, not even a rounded one.
            EXPECT_TRUE (result.isVoid()) << c.text;
        }
        else if (result.isArray() && ! result[0].isString())
        {
            // The case with the number in quotes does not get here, so its 0.0 in the table is a
            // filler. The cast lets integers and doubles share one check, which allows a
            // difference of four units in the last place.
            EXPECT_DOUBLE_EQ ((double) result[0], c.value) << c.text;
        }
    }
}

TEST (GuardedReader, textReadOnceReadsTheSameAfterItIsWrittenAgain)
{
    // JUCE writes text's carriage returns raw, which XML reads back as line feeds.
    for (const auto* text : { "<a>a&#13;</a>", "<a>a&#13;&#10;b</a>", "<a>a\rb</a>", "<a><![CDATA[b\rc]]></a>" })
    {
        SCOPED_TRACE (text);
        const auto once = GuardedReader::parseXml (juce::String (text));
        ASSERT_NE (once, nullptr);
        // Goes through JUCE's writer and back, as a state does when it is saved and loaded again.
        const auto again = GuardedReader::parseXml (once->toString());
        ASSERT_NE (again, nullptr);
        EXPECT_TRUE (again->isEquivalentTo (once.get(), false))
            << once->toString().toStdString() << "\nagain: " << again->toString().toStdString();
        // A carriage return that survived the first reading would be written raw and come back as
        // a line feed, and the two trees would differ. So it must already be gone after one
        // reading, whether it came as a reference, as a raw character or inside CDATA.
        EXPECT_FALSE (once->getAllSubText().containsChar ('\r'));
    }
}
