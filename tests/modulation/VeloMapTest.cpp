/*
 * Checks how a velocity map turns its mode, curve or drawn steps into a lookup table, and how that
 * table reaches its users. Steps enter directly or as encoded text inside XML, a mode change or a
 * read builds the table, and the tests compare its entries with values worked out by hand. The
 * remaining tests cover damaged input, the swap under the callback lock, and clients that follow a
 * map until it is replaced or destroyed.
 */
#include "TestHelpers.h"

#include "Orbolib/modulation/VeloMap.h"
#include "Orbolib/modulation/VeloMapClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
// Encodes the raw bytes of the doubles, 8 per step, in JUCE's own Base64 form, so no digits are
// lost to decimal text.
juce::String stepsText (std::initializer_list<double> steps)
{
    juce::MemoryBlock block;
    for (double s : steps)
        block.append (&s, sizeof (s));
    return block.toBase64Encoding();
}

// The count is written as given and not derived from the text, which lets a test make the two
// disagree.
std::unique_ptr<juce::XmlElement> drawable (int numSteps, const juce::String& text)
{
    auto e = std::make_unique<juce::XmlElement> ("drawablemap");
    e->setAttribute ("numsteps", numSteps);
    e->addTextElement (text);
    return e;
}

struct CountingClient : VeloMapClient
{
    // Counts first and then passes the call on, so the base class still does its own handling. The
    // map is null when the client has been detached.
    void mapChanged (VeloMap* map) override
    {
        ++calls;
        last = map;
        VeloMapClient::mapChanged (map);
    }
    int calls = 0;
    VeloMap* last = nullptr;
};
} // namespace

// The curve divides by the table size and ends at 127/128, while the default drawing divides by
// the last index and ends at exactly 1. Disabled means 1 throughout, not 0.
TEST (VeloMap, TablesOfTheThreeModes)
{
    VeloMap map ("m", 128);
    const auto& t = map.getTable();
    ASSERT_EQ (t.size(), 128);
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR (t[k], k / 128.0, 1e-12) << "curve " << k;

    map.setMode (VeloMap::drawMode);
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR (map.getTable()[k], k / 127.0, 1e-12) << "draw " << k;

    map.setMode (VeloMap::disabledMode);
    for (auto v : map.getTable())
        EXPECT_EQ (v, 1.0);
    EXPECT_FALSE (map.isEnabled());
}

// Entry k of 4 reads the 2 steps at position k * 2 / 4, that is 0, 0.5, 1 and 1.5. The last lies
// halfway between step 1 and the step after it, which wraps round to step 0: (1.0 + 0.0) / 2 =
// 0.5.
TEST (VeloMap, FewerStepsBlendTowardsTheFirst)
{
    VeloMap map ("m", 4);
    map.getDrawableMap().readXml (drawable (2, stepsText ({0.0, 1.0})).get());
    map.setMode (VeloMap::drawMode);
    const auto& t = map.getTable();
    EXPECT_DOUBLE_EQ (t[0], 0.0);
    EXPECT_DOUBLE_EQ (t[1], 0.5);
    EXPECT_DOUBLE_EQ (t[2], 1.0);
    EXPECT_DOUBLE_EQ (t[3], 0.5);
}

TEST (VeloMap, XmlRoundTripIsBitExact)
{
    VeloMap map ("velocity", 5);
    // Values that rounded decimal text would change: a third, the next double above 0.5 and a very
    // small number. They are compared byte by byte below.
    map.getDrawableMap().steps = {0.1, 1.0 / 3.0, std::nextafter (0.5, 1.0), 0.7, 1e-300};
    map.setMode (VeloMap::drawMode);
    map.getLoop().getNode (1)->setValue (0.25f);
    auto xml = map.createXml (0);
    EXPECT_EQ (xml->getTagName(), "velomap");

    VeloMap copy ("other", 5);
    copy.readXml (xml.get(), 0, nullptr);
    EXPECT_EQ (copy.getName(), "velocity");
    EXPECT_EQ (copy.getMode(), VeloMap::drawMode);
    EXPECT_EQ (copy.getExponent(), 1.0);
    ASSERT_EQ (copy.getDrawableMap().steps.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (std::memcmp (&copy.getDrawableMap().steps.getReference (i),
                                &map.getDrawableMap().steps.getReference (i), sizeof (double)),
                   0);
    EXPECT_EQ (copy.getLoop().getNode (1)->getValue(), 0.25);
    // The copy never had its mode set by hand, so reading the XML must have rebuilt the table as
    // well.
    EXPECT_EQ (copy.getTable()[2], map.getTable()[2]);
}

TEST (VeloMap, DamagedStepTablesDoNotCrash)
{
    struct Case
    {
        const char* what;
        int numSteps;
        juce::String text;
        int expectedSteps;
    };
    // The data in the text limits the count: 1000 announced with 2 doubles present gives 2 steps.
    // A negative count leaves the 3 steps the map was built with, and zero steps or unreadable
    // text leave none, for which the table falls back to 1.
    const Case cases[] = {
        {"short text", 1000, stepsText ({0.25, 0.75}), 2},
        {"negative count", -4, stepsText ({0.25}), 3},
        {"zero steps", 0, stepsText ({0.25}), 0},
        {"garbage", 3, "nonsense", 0},
    };

    for (const auto& c : cases)
    {
        VeloMap map ("m", 3);
        map.getDrawableMap().readXml (drawable (c.numSteps, c.text).get());
        EXPECT_EQ (map.getDrawableMap().steps.size(), c.expectedSteps) << c.what;

        map.setMode (VeloMap::drawMode);
        if (c.expectedSteps == 0)
            for (auto v : map.getTable())
                EXPECT_EQ (v, 1.0) << c.what;
    }
}

TEST (VeloMap, NodeBeyondItsTableAndOneNodeLoop)
{
    // The second node sits at 5 although the loop has length 1. The table must still come out as
    // the straight line k / 16.
    VeloMap map ("m", 16);
    const auto xml = juce::parseXML (R"(<velomap mode="0"><automationloop length="1">
        <automationnode minpos="0" maxpos="0" pos="0" value="1" curve="0.5"/>
        <automationnode minpos="5" maxpos="5" pos="5" value="0" curve="0.5"/>
      </automationloop></velomap>)");
    map.readXml (xml.get(), 0, nullptr);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR (map.getTable()[k], k / 16.0, 1e-12);

    // This is a copy, not a reference, so the comparison below is with the old contents. A loop of
    // one node must leave them as they were.
    const auto before = map.getTable();
    const auto one = juce::parseXML (R"(<velomap mode="0"><automationloop>
        <automationnode pos="0" value="0.2"/></automationloop></velomap>)");
    map.readXml (one.get(), 0, nullptr);
    EXPECT_EQ (map.getTable(), before);
}

TEST (VeloMap, TableIsSwappedUnderTheCallbackLock)
{
    VeloMap map ("m", 8);
    juce::CriticalSection callbackLock;
    map.setCallbackLock (&callbackLock);

    const double* held = map.getTable().begin();
    juce::WaitableEvent edited;
    // The edit needs its own thread because a CriticalSection can be entered again by the thread
    // that holds it. The thread is declared outside the locked block so that it is joined after
    // the lock is released; joining inside would wait for ever.
    std::thread editor;
    {
        // While audio holds the lock the edit cannot finish, and the table audio took stays.
        const juce::ScopedLock sl (callbackLock);
        editor = std::thread (
            [&]
            {
                map.setMode (VeloMap::disabledMode);
                edited.signal();
            });
        // Expects the wait to time out. A thread that starts late cannot make this fail, since it
        // only delays the signal further.
        EXPECT_FALSE (edited.wait (50));
        EXPECT_DOUBLE_EQ (held[3], 3.0 / 8.0);
        EXPECT_EQ (map.getTable().begin(), held);
    }

    EXPECT_TRUE (edited.wait (5000));
    editor.join();
    // A different address shows that a new table took the old one's place instead of being written
    // over it. From here on the old pointer is compared but no longer read.
    EXPECT_NE (map.getTable().begin(), held);
    EXPECT_EQ (map.getTable()[3], 1.0);
}

TEST (VeloMap, ClientsAreToldAndLeave)
{
    auto map = std::make_unique<VeloMap> ("m", 4);
    CountingClient client;

    client.setMap (map.get());
    EXPECT_EQ (client.calls, 1);
    EXPECT_EQ (map->getClients().size(), 1);

    // Setting the same map again is no change and must not call the client; a mode change and
    // detaching each add one call.
    client.setMap (map.get());
    EXPECT_EQ (client.calls, 1);

    map->setMode (VeloMap::drawMode);
    EXPECT_EQ (client.calls, 2);

    client.setMap (nullptr);
    EXPECT_EQ (client.calls, 3);
    EXPECT_EQ (client.last, nullptr);
    EXPECT_TRUE (map->getClients().isEmpty());

    client.setMap (map.get());
    // The map goes while the client is still attached, and the client must be left with null
    // instead of a dangling pointer.
    map.reset();
    EXPECT_EQ (client.getMap(), nullptr);
}

TEST (VeloMap, PresetInDrawModeIsAppliedAtOnce)
{
    VeloMap source ("m", 3);
    source.getDrawableMap().steps = {0.9, 0.8, 0.7};
    source.setMode (VeloMap::drawMode);
    auto preset = source.createPreset (nullptr, 1);

    VeloMap map ("m", 3);
    // The map starts in curve mode and setMode is not called on it, so both the mode and the table
    // must come from the preset. With 3 steps for 3 entries, each entry is its step unblended.
    map.applyPreset (nullptr, preset.get(), nullptr, 1);
    EXPECT_EQ (map.getTable()[0], 0.9);
    EXPECT_EQ (map.getTable()[2], 0.7);
}
