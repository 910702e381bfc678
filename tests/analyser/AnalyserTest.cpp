/*
 * Checks how an analyser stores its channels and its instance name in XML and reads them back, and
 * which channels its switches show. Two helpers do the groundwork: one builds a channel in a known
 * state, the other turns the whole channel list into text, so that two analysers can be compared
 * in one step. The name goes through a separate name source where one is set, and through the
 * analyser itself otherwise.
 */
#include "Orbolib/analyser/StereoAnalyzer.h"
#include "Orbolib/analyser/StereoAnalyzerChannel.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Inserting at -1 appends, so the channels stand in the order of the calls. The returned pointer
// is for looking at only: after insertion the callers leave deletion to the analyser.
AnalyserChannel* addChannel (StereoAnalyzer& analyser, const juce::String& name, juce::uint32 colour, bool muted,
                             bool soloed)
{
    auto* channel = analyser.createNewItem (nullptr);
    channel->setName (name);
    channel->setColour (juce::Colour (colour));
    analyser.insertItem (channel, -1);
    channel->setMuted (muted);
    channel->setSoloed (soloed);
    return channel;
}

// Holds the id as well as name, colour and flags, so equal lists mean the same channels in the
// same order. The muted one from the first test reads "mid 10203040 m- " followed by its id.
juce::StringArray describe (StereoAnalyzer& analyser)
{
    juce::StringArray lines;
    for (auto* c : analyser.getTypedItems())
        lines.add (c->getName() + " " + juce::String::toHexString ((int) c->getColour().getARGB()) + " "
                   + (c->isMuted() ? "m" : "-") + (c->isSoloed() ? "s" : "-") + " " + c->getId().toString());
    return lines;
}
} // namespace

TEST (Analyser, aRoundTripKeepsIdNameAndChannelsInOrder)
{
    AnalyserSettings settings;
    SimpleNamableObject instanceName;
    instanceName.setName ("instance-3");
    StereoAnalyzer stored (&settings);
    stored.setNameSource (&instanceName);
    addChannel (stored, "left", 0xff5fdb76, false, false);
    addChannel (stored, "mid", 0x10203040, true, false);
    addChannel (stored, "side", 0xfffef365, false, true);

    juce::XmlElement parent ("parent");
    stored.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildByName ("analyser");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("instanceName"), "instance-3");
    EXPECT_EQ (element->getChildElement (0)->getStringAttribute ("colour"), "ff5fdb76");
    // The colour is written as eight hex digits with the alpha first; this half-transparent one
    // shows that the alpha is kept.
    EXPECT_EQ (element->getChildElement (1)->getStringAttribute ("colour"), "10203040");

    SimpleNamableObject otherName;
    StereoAnalyzer restored (&settings);
    restored.setNameSource (&otherName);
    // Would remain as a fourth line in the comparison below if loading appended instead of
    // replacing.
    addChannel (restored, "to be replaced", 0xff000000, false, false);
    restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);

    EXPECT_EQ (restored.getId(), stored.getId());
    // The loaded name lands in the name source of the restored analyser, not in that of the stored
    // one.
    EXPECT_EQ (otherName.getName(), "instance-3");
    EXPECT_EQ (describe (restored), describe (stored));
    for (auto* c : restored.getTypedItems())
        EXPECT_NE (dynamic_cast<StereoAnalyzerChannel*> (c), nullptr);
}

TEST (Analyser, readingReplacesEveryChannelAndMissingColoursAreTransparent)
{
    AnalyserSettings settings;
    StereoAnalyzer analyser (&settings);
    addChannel (analyser, "a", 0xff112233, false, false);
    addChannel (analyser, "b", 0xff112233, false, false);

    struct Case
    {
        const char* xml;
        juce::StringArray names;
        juce::Colour firstColour;
    };
    // The cases run on one analyser, so each must also clear what the one before left: two
    // channels, then none, one and two. A missing and an empty colour both give juce::Colour(),
    // which is transparent black.
    const Case cases[] = {
        {"<analyser instanceName='x'/>", {}, {}},
        {"<analyser><analyserchannel name='c'/></analyser>", {"c"}, juce::Colour()},
        {"<analyser><analyserchannel name='d' colour=''/><analyserchannel name='e' colour='ff00ff00'/></analyser>",
         {"d", "e"}, juce::Colour()},
    };

    for (const auto& c : cases)
    {
        auto element = juce::parseXML (c.xml);
        analyser.readXml (element.get(), XmlFlags::fullState, nullptr);
        juce::StringArray names;
        for (auto* channel : analyser.getTypedItems())
            names.add (channel->getName());
        EXPECT_EQ (names, c.names) << c.xml;
        // The first case has no channels, so there is no first colour to look at.
        if (! c.names.isEmpty())
            EXPECT_EQ (analyser.getTypedItems()[0]->getColour(), c.firstColour) << c.xml;
    }

    // Never inserted, so the test owns it. A newly made channel is opaque black, unlike one read
    // without a colour.
    std::unique_ptr<AnalyserChannel> made (analyser.createNewItem (nullptr));
    EXPECT_EQ (made->getColour(), juce::Colour (0xff000000));
}

TEST (Analyser, xmlWorksWithoutANameSourceAndAfterItWent)
{
    AnalyserSettings settings;
    StereoAnalyzer analyser (&settings);
    analyser.setName ("own");
    {
        SimpleNamableObject gone;
        gone.setName ("gone");
        analyser.setNameSource (&gone);
        EXPECT_EQ (analyser.getNameSource()->getName(), "gone");
    }
    // Once the source is destroyed the analyser falls back to itself, so writing and reading below
    // use its own name.
    EXPECT_EQ (analyser.getNameSource(), static_cast<NamableObject*> (&analyser));

    juce::XmlElement parent ("parent");
    analyser.addToXml (&parent, XmlFlags::fullState);
    EXPECT_EQ (parent.getFirstChildElement()->getStringAttribute ("instanceName"), "own");

    parent.getFirstChildElement()->setAttribute ("instanceName", "renamed");
    analyser.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (analyser.getName(), "renamed");
}

TEST (Analyser, stereoChannelsAreShownByTheSwitchOfTheirName)
{
    AnalyserSettings settings;
    StereoAnalyzer analyser (&settings);
    auto* left = addChannel (analyser, "left", 0xff5fdb76, false, false);
    auto* other = addChannel (analyser, "other", 0xff5fdb76, false, false);
    EXPECT_TRUE (left->isShown());
    EXPECT_FALSE (other->isShown());
    // No messages are pumped before the next check, so isShown() must follow the switch at once.
    analyser.getSwitches().getLeft().setValue (0.0);
    EXPECT_FALSE (left->isShown());
}
