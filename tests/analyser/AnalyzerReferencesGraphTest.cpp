/*
 * Checks the graph that draws the channels of an analyser and of those it references. Recording
 * clients stand in for the real drawing, so the tests can see how many clients there are, in which
 * order, and with what size, colour and settings they are used. Changes to switches and refresh
 * rate are followed by a message pump before the graph is looked at. The last test destroys the
 * references and the settings under a living graph.
 */
#include "AnalyserViewTestHelpers.h"

#include "Orbolib/analyser/AnalyzerReferencesGraph.h"

#include <gtest/gtest.h>

#include <memory>

using namespace analyserViews;

namespace
{
/** Restores "refreshRate" as a stored file would, unclamped. */
void restoreRefreshRate (AnalyserSettings& settings, double value)
{
    juce::XmlElement parent ("parent");
    settings.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getFirstChildElement();
    // Finds the parameter by its name attribute and changes the stored value alone; the rest is
    // loaded back as it was saved.
    for (auto* p : element->getChildIterator())
        if (p->getStringAttribute ("name") == "refreshRate")
            p->setAttribute ("value", value);
    settings.loadFromXml (&parent, XmlFlags::fullState, nullptr);
}

// Members are created inside the tests and refer to both fields, so they are destroyed before
// them.
struct GraphFixture : ::testing::Test
{
    AnalyserSettings settings;
    AnalyzerList group;
};
} // namespace

TEST_F (GraphFixture, theTimerRunsEvery1000OverTheLimitedRefreshRate)
{
    Member<> a (settings, group, "a");
    AnalyzerReferencesGraph graph (a.references.get(), nullptr);
    EXPECT_EQ (graph.getSettings(), &settings) << "the own analyser's settings when none are given";
    EXPECT_EQ (graph.getTimerInterval(), 50) << "the default 20 per second";

    struct Case
    {
        double rate;
        bool restored;
        int interval;
    };
    // The interval is 1000 / rate in whole milliseconds, with the rate held between 1 and 100: 3
    // gives 333, a restored 0 counts as 1 and gives 1000, a restored 500 counts as 100 and gives
    // 10.
    for (auto c : {Case{1.0, false, 1000}, Case{100.0, false, 10}, Case{3.0, false, 333},
                   Case{0.0, true, 1000}, Case{500.0, true, 10}})
    {
        if (c.restored)
            restoreRefreshRate (settings, c.rate);
        else
            settings.getRefreshRateParameter().setValue (c.rate);
        pumpMessages();
        // The parameter keeps the restored 0 or 500, so the limit has to be applied where the
        // timer is started.
        EXPECT_EQ (settings.getRefreshRateParameter().getValue(), c.rate);
        EXPECT_EQ (graph.getTimerInterval(), c.interval) << c.rate;
        EXPECT_TRUE (graph.isTimerRunning());
    }
}

TEST_F (GraphFixture, clientsComeFromEveryReferencesShownChannelsWithTheGraphsSettings)
{
    // Distinct from the settings of the members, so the check on the clients below can tell which
    // ones they were given.
    AnalyserSettings graphSettings;
    Member<ClientAnalyzer> a (settings, group, "a");
    Member<ClientAnalyzer> b (settings, group, "b");
    a.references->toggleReference (&b.analyser, nullptr);
    // Radio mode goes off first; with it on, switching side on would switch mid off again.
    a.own()->getSwitches().getRadioMode().setValue (0.0);
    a.own()->getSwitches().getMid().setValue (1.0);
    a.own()->getSwitches().getSide().setValue (1.0);
    a.entryFor (b.analyser)->getSwitches().getLeft().setValue (1.0);
    pumpMessages();

    AnalyzerReferencesGraph graph (a.references.get(), &graphSettings);
    graph.setBounds (0, 0, 200, 100);
    // Mid and side of the own analyser and left of the referenced one.
    EXPECT_EQ (graph.getNumClients(), 3);

    graph.colourChanged (juce::Colours::orange);
    const auto image = paintComponent (graph);
    // Each recording client draws one row at its channel index.
    for (int channel :
         {ChannelSwitches::leftChannel, ChannelSwitches::midChannel, ChannelSwitches::sideChannel})
        EXPECT_TRUE (isNear (image.getPixelAt (100, channel), juce::Colours::orange, 1)) << channel;
    // Right is on in neither entry, so no client draws its row.
    EXPECT_EQ (image.getPixelAt (100, ChannelSwitches::rightChannel).getAlpha(), 0);

    // Asked from the last reference to the first, each from its last channel down.
    juce::Array<int> order;
    for (int i = 0; i < graph.getNumClients(); ++i)
    {
        order.add (graph.getClient (i)->getChannelIndex());
        EXPECT_EQ (graph.getClient (i)->getSettings(), &graphSettings);
    }
    // The last reference is b with left; then a follows with side before mid.
    EXPECT_EQ (order, juce::Array<int> ({ChannelSwitches::leftChannel, ChannelSwitches::sideChannel,
                                         ChannelSwitches::midChannel}));

    a.own()->getSwitches().getSide().setValue (0.0);
    pumpMessages();
    EXPECT_EQ (graph.getNumClients(), 2) << "rebuilt on the references' message";
}

TEST_F (GraphFixture, everyClientDrawsAtTheGraphsSizeAndRefillsOnResize)
{
    Member<ClientAnalyzer> a (settings, group, "a");
    a.own()->getSwitches().getMid().setValue (1.0);
    pumpMessages();

    AnalyzerReferencesGraph graph (a.references.get(), nullptr);
    ASSERT_EQ (graph.getNumClients(), 1);
    auto* client = dynamic_cast<RecordingClient*> (graph.getClient (0));
    ASSERT_NE (client, nullptr);

    // Taken as a base, since refills may already have happened while the graph was built.
    const int refills = client->refills;
    graph.setBounds (0, 0, 120, 60);
    EXPECT_EQ (client->refills, refills + 1) << "a resize refills the peaks";

    paintComponent (graph);
    // One paint gives exactly one draw per client.
    EXPECT_EQ (client->draws, 1);
    EXPECT_EQ (client->drawnSize, juce::Point<int> (120, 60));
    EXPECT_EQ (client->drawnColour, graph.getColour());

    // Called directly instead of waiting for the interval; the callback must leave the timer
    // running.
    graph.timerCallback();
    EXPECT_TRUE (graph.isTimerRunning());
}

TEST_F (GraphFixture, aGraphOutlivingItsReferencesAndSettingsPaintsNothing)
{
    // Both are on the heap so that they can go before the graph; the member goes first because it
    // refers to the settings.
    auto s = std::make_unique<AnalyserSettings>();
    auto a = std::make_unique<Member<ClientAnalyzer>> (*s, group, "a");
    a->own()->getSwitches().getMid().setValue (1.0);
    pumpMessages();

    AnalyzerReferencesGraph graph (a->references.get(), nullptr);
    graph.setBounds (0, 0, 100, 50);
    paintAndClickAfter (graph,
                        [&]
                        {
                            a.reset();
                            s.reset();
                        });
    graph.timerCallback();
    // The graph has to cope with a null broadcaster and with references that no longer exist.
    graph.changeListenerCallback (nullptr);
    EXPECT_EQ (graph.getNumClients(), 0);
    EXPECT_TRUE (paintedBounds (paintComponent (graph)).isEmpty());
    // A resize normally refills the clients, so it is tried once more with none left.
    graph.setSize (80, 40);
}
